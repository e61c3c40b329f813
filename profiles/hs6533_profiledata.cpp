/*
 * Reads and writes the headset's audio settings and equaliser tables inside the profile entry that
 * MutableEntry returns, using the JsonFields accessors. The getters keep what they read in stages_
 * or eqValues_ as well as returning it. Preset and custom equalisers share ReadBands and
 * WriteBands: EqRowForType picks a preset row from an equaliser type, and ValidCustomIndex bounds
 * a custom index. Because a missing row is written back as zeros, reading bands can change the
 * document.
 */
#include "profiles/hs6533_profiledata.h"

#include "platform/logger.h"
#include "profiles/json_fields.h"

namespace lumora {
namespace {

constexpr const char* kTag = "profiles";
constexpr const char* kPresets = "EQHzValueInfo";
constexpr const char* kCustom = "CustomEQHzValueInfo";
// Element i of HeadsetStages is stored under kStageKeys[i], so this order decides which value goes
// to which member of SystemSetStages.
constexpr const char* kStageKeys[8] = {"MagicEnable", "MagicType",   "EqType",           "CustomEqSeletIndex",
                                       "MicInSelect", "MicInValue", "MicMoniterSelect", "MicMoniterValue"};
using F = JsonFields;

// With kMaxCustomEqualisers at 20, indices 0 to 19 pass; 20 or -1 logs a warning, and the caller
// then returns empty bands or writes nothing.
bool ValidCustomIndex(int index) {
    if (index >= 0 && index < CHs6533Profiledata::kMaxCustomEqualisers) return true;
    LOG_WARNING(kTag, "custom equaliser %d out of range", index);
    return false;
}

}  // namespace

// Each stage is read from its own key in SystemSetStages, and the result is also kept in stages_.
HeadsetStages CHs6533Profiledata::GetSystemSetStages() {
    const Json::Value& s = F::Section(MutableEntry(), "SystemSetStages");
    HeadsetStages v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = F::I32(s, kStageKeys[i]);
    stages_ = v;
    return v;
}

// stages_ is updated first, then each value is written under its key inside SystemSetStages.
void CHs6533Profiledata::SetSystemSetStages(const HeadsetStages& v) {
    stages_ = v;
    Json::Value& s = F::Field(MutableEntry(), "SystemSetStages");
    for (std::size_t i = 0; i < v.size(); ++i) F::Field(s, kStageKeys[i]) = v[i];
}

// Worked cases: type 5 gives row 5; type 0, -2 or 20 gives row 1; type 13 gives -1. No type ever
// selects row 0.
int CHs6533Profiledata::EqRowForType(int eqType) {
    if (eqType == kCustomEqType) return -1;
    if (eqType <= 0 || eqType > kCustomEqType) return 1;
    return eqType;
}

// Returns kEqBandCount values taken from the "value" member of each band element of the row. Zeros
// are returned when the row is not an array.
std::vector<std::int32_t> CHs6533Profiledata::ReadBands(const char* table, int row) {
    std::vector<std::int32_t> bands(kEqBandCount, 0);
    Json::Value& entry = MutableEntry();
    if (!entry.isObject()) return bands;  // no profile at all: zeros, nothing to write into
    const Json::Value& rowValue = F::Element(F::Section(entry, table), static_cast<std::size_t>(row));
    if (rowValue.isArray()) {
        for (std::size_t b = 0; b < kEqBandCount; ++b) bands[b] = F::I32(F::Element(rowValue, b), "value");
        return bands;
    }
    // A missing (or unusable) row is written back as the zeros it read as.
    Json::Value& target = F::Slot(F::Field(entry, table), static_cast<std::size_t>(row));
    // Only the "value" member of each band is set here.
    for (std::size_t b = 0; b < kEqBandCount; ++b) F::Field(F::Slot(target, b), "value") = 0;
    return bands;
}

// Only each band's "value" is overwritten, so any other members of a band element keep their
// values.
void CHs6533Profiledata::WriteBands(const char* table, int row, const EqBands& values) {
    Json::Value& target = F::Slot(F::Field(MutableEntry(), table), static_cast<std::size_t>(row));
    for (std::size_t b = 0; b < kEqBandCount; ++b) F::Field(F::Slot(target, b), "value") = values[b];
}

std::vector<std::int32_t> CHs6533Profiledata::GetEqValues(int eqType) {
    const int row = EqRowForType(eqType);
    // Type 13 clears eqValues_ and returns nothing, because custom bands are read through
    // GetCustomEqValues by index.
    eqValues_ = row < 0 ? std::vector<std::int32_t>{} : ReadBands(kPresets, row);
    return eqValues_;
}

void CHs6533Profiledata::SetEqValues(int eqType, const EqBands& values) {
    const int row = EqRowForType(eqType);
    // Type 13 writes nothing here; custom bands go through SetCustomEqValues.
    if (row >= 0) WriteBands(kPresets, row, values);
}

std::vector<std::string> CHs6533Profiledata::GetCustomEqNames() {
    const Json::Value& s = F::Section(MutableEntry(), "CustomEQNameInfo");
    std::vector<std::string> names;
    // A section that is not an array yields no names. Every element yields one name, read from its
    // "Name" member.
    if (s.isArray()) {
        names.reserve(s.size());
        for (const Json::Value& e : s) names.push_back(F::String(e, "Name"));
    }
    return names;
}

void CHs6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names) {
    Json::Value list(Json::arrayValue);
    for (const std::string& name : names) {
        Json::Value item(Json::objectValue);
        item["Name"] = name;
        list.append(std::move(item));
    }
    // The whole array is replaced, so any member of an old element other than Name is lost.
    F::Field(MutableEntry(), "CustomEQNameInfo") = std::move(list);
}

std::vector<std::int32_t> CHs6533Profiledata::GetCustomEqValues(int index) {
    // The result is kept in eqValues_, just as GetEqValues keeps it.
    eqValues_ = ValidCustomIndex(index) ? ReadBands(kCustom, index) : std::vector<std::int32_t>{};
    return eqValues_;
}

void CHs6533Profiledata::SetCustomEqValues(int index, const EqBands& values) {
    if (ValidCustomIndex(index)) WriteBands(kCustom, index, values);
}

// The same index is removed from both the names and the bands, so the entries after it shift up
// together. The only upper bound is each array's own size.
void CHs6533Profiledata::RemoveCustomEq(int index) {
    Json::Value& entry = MutableEntry();
    if (index < 0 || !entry.isObject()) return;
    for (const char* table : {"CustomEQNameInfo", kCustom}) {
        // Non-const operator[] of jsoncpp adds a null member when the table is missing; the
        // isArray check then skips it.
        Json::Value& list = entry[table];
        if (list.isArray() && static_cast<Json::ArrayIndex>(index) < list.size())
            list.removeIndex(static_cast<Json::ArrayIndex>(index), nullptr);
    }
}

}  // namespace lumora
