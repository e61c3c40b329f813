#pragma once
// Numbers as the panels' edits hold them: decimal text read from its start, as the
// user typed it; text that is no number reads 0. Callers cut the value to the bits
// their field has.

#include <string_view>

namespace lumora {

class EditNumber {
public:
    static long long Read(std::string_view text);
};

}  // namespace lumora
