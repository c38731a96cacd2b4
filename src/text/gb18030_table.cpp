#include "text/gb18030_table.h"

namespace ferrowick::text {

namespace {

// Written at build time by generate/gb18030_forms.cpp from ICU's encoder;
// the tests check it against ICU's encoder at run time, code point by code
// point.
constexpr uint32_t kForms[0x10000] = {
#include "gb18030_forms.inc"
};

}  // namespace

const uint32_t* Gb18030Table() { return kForms; }

}  // namespace ferrowick::text
