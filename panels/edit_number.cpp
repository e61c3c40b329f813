#include "panels/edit_number.h"

namespace lumora {

long long EditNumber::Read(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    // Beyond 15 digits the value no longer fits any field; the rest is not read.
    for (std::size_t digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        if (digits < 15) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

}  // namespace lumora
