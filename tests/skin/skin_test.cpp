/*
 * Checks how attach and colour calls travel from the skin API, through a replaceable loader, to
 * the functions of a skin library. Most tests install a loader that hands back recording lambdas,
 * make the calls, then compare what was recorded. On x86-64 a PE image built in memory stands in
 * for the library, and its exports jump to recording functions in this process. The installed
 * loader is shared state, so a test sets its own before the first skin call and the fixture
 * removes it afterwards.
 */
#include "skin/skin.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "skin/pe/pe_skin_library.h"
#include "skin/pe_builder.h"

namespace ferrowick::skin {
namespace {

using text::Bytes;

// A skin library that records what reaches it.
struct Recorded {
  std::vector<Bytes> attached;
  std::vector<std::pair<int, int>> adjusted;
  // Counts runs of the loader itself, which tells a reused library from one loaded again.
  int loads = 0;
};

// The loader and the lambdas it hands out keep a reference to `r`, so `r` must outlive every skin
// call made through them. A flag set to false leaves that function empty, like an export the
// library lacks.
SkinLibraryLoader RecordingLoader(Recorded& r, bool with_attach = true, bool with_adjust = true) {
  return [&r, with_attach, with_adjust]() -> std::optional<SkinLibrary> {
    ++r.loads;
    SkinLibrary library;
    if (with_attach)
      library.attach_resource = [&r](const Bytes& data) { r.attached.push_back(data); };
    if (with_adjust) library.adjust_hsv = [&r](int h, int s) { r.adjusted.push_back({h, s}); };
    return library;
  };
}

class Skin : public ::testing::Test {
 protected:
  // Loaders capture locals of the test body, which are gone by now; one left installed would reach
  // dead objects from the next test.
  void TearDown() override { SetSkinLibraryLoader(nullptr); }
};

TEST_F(Skin, AttachClampsSaturationAndHue) {
  struct Case {
    std::optional<int> hue, saturation;
    std::pair<int, int> want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {200, -150, {180, -100}},
           {-181, 101, {-180, 100}},
           {180, -100, {180, -100}},
           {-35, 42, {-35, 42}},
           {std::nullopt, std::nullopt, {0, 0}},
       }) {
    SCOPED_TRACE(::testing::Message() << c.hue.value_or(0) << "," << c.saturation.value_or(0));
    // A fresh recorder per case: the size checks below hold only if installing a loader also
    // replaces the library loaded for the previous case.
    Recorded r;
    SetSkinLibraryLoader(RecordingLoader(r));
    AttachSkin("skin bytes", c.hue, c.saturation);
    ASSERT_EQ(r.attached.size(), 1u);
    EXPECT_EQ(r.attached[0], "skin bytes");
    ASSERT_EQ(r.adjusted.size(), 1u);
    EXPECT_EQ(r.adjusted[0], c.want);
  }
}

TEST_F(Skin, AdjustPassesItsValuesAndLoadsOnce) {
  Recorded r;
  SetSkinLibraryLoader(RecordingLoader(r));
  // A direct adjustment arrives unclamped as {200, -150}; the attach that follows has no shift and
  // adds {0, 0}.
  AdjustSkinColour(200, -150);
  // The explicit length keeps the embedded zero byte; built from the literal alone, the string
  // would end after "a".
  AttachSkin(std::string("a\0b", 3));
  EXPECT_EQ(r.loads, 1);
  EXPECT_EQ(r.adjusted, (std::vector<std::pair<int, int>>{{200, -150}, {0, 0}}));
  EXPECT_EQ(r.attached, std::vector<Bytes>{std::string("a\0b", 3)});
}

TEST_F(Skin, LibraryThatCannotLoadIsSkippedAndTriedAgain) {
  int loads = 0;
  SetSkinLibraryLoader([&loads]() -> std::optional<SkinLibrary> {
    ++loads;
    return std::nullopt;
  });
  AttachSkin("skin", 10, 10);  // nothing to call: start-up goes on
  AdjustSkinColour(1, 1);
  // A failed load is not remembered, so both calls ask the loader again. The lower bound leaves
  // room for more than one try per call.
  EXPECT_GE(loads, 2);
  SetSkinLibraryLoader(nullptr);
  AttachSkin("skin");  // no loader at all
}

TEST_F(Skin, MissingExportSkipsOnlyItsCall) {
  Recorded r;
  SetSkinLibraryLoader(RecordingLoader(r, /*with_attach=*/false));
  AttachSkin("skin", 5, 6);
  EXPECT_TRUE(r.attached.empty());
  EXPECT_EQ(r.adjusted, (std::vector<std::pair<int, int>>{{5, 6}}));
}

#if defined(__x86_64__)
// What the synthetic skin library's exports pass on to the test.
struct AttachCall {
  const void* data;
  std::uint32_t size;
  const char* password;
  std::int32_t a, b, c;
};
// Plain exported functions cannot capture anything, so they record into globals, which the test
// clears first.
std::vector<AttachCall> attach_calls;
std::vector<std::vector<std::int32_t>> adjust_calls;

// Code in a PE image passes arguments by the Microsoft x64 convention (first in rcx); with the
// System V default this function would read the wrong registers.
extern "C" __attribute__((ms_abi)) int RecordAttachRes(const void* data, std::uint32_t size,
                                                       const char* password, std::int32_t a,
                                                       std::int32_t b, std::int32_t c) {
  attach_calls.push_back({data, size, password, a, b, c});
  return 1;
}
extern "C" __attribute__((ms_abi)) int RecordAdjustHsv(std::int32_t hue, std::int32_t saturation,
                                                       std::int32_t brightness) {
  adjust_calls.push_back({hue, saturation, brightness});
  return 1;
}

TEST_F(Skin, PeSkinLibraryExportsReceiveTheClampedShift) {
  attach_calls.clear();
  adjust_calls.clear();
  LibraryTable table;
  table.Add("recorder.dll", "RecordAttachRes", reinterpret_cast<std::uintptr_t>(&RecordAttachRes));
  table.Add("recorder.dll", "RecordAdjustHsv", reinterpret_cast<std::uintptr_t>(&RecordAdjustHsv));
  testing::ImageLayout layout;
  layout.image_base = testing::FreeBase(testing::kImageSize, false);
  // Filled before the slot addresses are computed, as those are derived from this layout; slots 0
  // and 1 follow the order of the names here.
  layout.imports = {
      {"recorder.dll", {std::string("RecordAttachRes"), std::string("RecordAdjustHsv")}}};
  // Each export is a tail call through its import slot, 16 bytes apart.
  layout.code = testing::JumpThroughSlot(testing::kTextRva, testing::ImportSlotRva(layout, 0, 0));
  // Padding to exactly 16 bytes puts the second jump at kTextRva + 16, the address it is generated
  // for and exported under. 0xCC is int3, so a stray run into the gap traps.
  layout.code.resize(16, 0xCC);
  const auto second =
      testing::JumpThroughSlot(testing::kTextRva + 16, testing::ImportSlotRva(layout, 0, 1));
  layout.code.insert(layout.code.end(), second.begin(), second.end());
  layout.exports = {{"SkinH_AttachRes", testing::kTextRva},
                    {"SkinH_AdjustHSV", testing::kTextRva + 16}};
  const testing::BuiltImage image = testing::BuildImage(layout);

  SetSkinLibraryLoader(
      [&]() { return LoadPeSkinLibrary(image.bytes.data(), image.bytes.size(), &table); });
  const Bytes skin_data(17926, '\x5A');
  AttachSkin(skin_data, 200, -150);

  ASSERT_EQ(attach_calls.size(), 1u);
  // Comparing pointers, not contents, shows that the export gets the caller's own buffer rather
  // than a copy.
  EXPECT_EQ(attach_calls[0].data, skin_data.data());
  EXPECT_EQ(attach_calls[0].size, 17926u);
  EXPECT_EQ(attach_calls[0].password, nullptr);
  // The OR is zero only when all three values are zero.
  EXPECT_EQ(attach_calls[0].a | attach_calls[0].b | attach_calls[0].c, 0);
  EXPECT_EQ(adjust_calls, (std::vector<std::vector<std::int32_t>>{{180, -100, 0}}));
}

TEST_F(Skin, PeSkinLibraryRefusesImagesThatCannotRunHere) {
  testing::ImageLayout layout;
  // A 32-bit image cannot run in this 64-bit process, even with an export present and a valid body
  // (0xC3 is a bare ret).
  layout.pe32_plus = false;
  layout.image_base = testing::FreeBase(testing::kImageSize, true);
  layout.code = {0xC3};
  layout.exports = {{"SkinH_AttachRes", testing::kTextRva}};
  const testing::BuiltImage image = testing::BuildImage(layout);
  EXPECT_FALSE(LoadPeSkinLibrary(image.bytes.data(), image.bytes.size()));
  EXPECT_FALSE(LoadPeSkinLibrary("MZ", 2));
}
#endif

}  // namespace
}  // namespace ferrowick::skin
