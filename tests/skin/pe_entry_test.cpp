// The entry point of a PE32+ image really runs: its code tail-calls an
// imported recorder in the Microsoft x64 convention.
#include <gtest/gtest.h>

#include <vector>

#include "skin/pe/image_memory.h"
#include "skin/pe/pe_loader.h"
#include "skin/pe_builder.h"

#if defined(__x86_64__)

namespace ferrowick::skin {
namespace {

struct EntryCall {
  void* instance;
  std::uint32_t reason;
  void* reserved;
};
// These are globals because RecordEntry is reached from raw machine code and gets no pointer to
// the fixture. SetUp resets both, so tests do not see each other's calls.
std::vector<EntryCall> entry_calls;
int attach_answer = 1;

// The image's jump leaves registers and stack as the loader set them, so ms_abi is needed to read
// the arguments from rcx, edx and r8. With the System V convention they would be taken from other
// registers.
extern "C" __attribute__((ms_abi)) int RecordEntry(void* instance, std::uint32_t reason,
                                                   void* reserved) {
  entry_calls.push_back({instance, reason, reserved});
  // Only the attach call (reason 1) can be refused.
  return reason == 1 ? attach_answer : 1;
}

// A PE32+ image whose entry point jumps through its import of
// recorder.dll!RecordEntry.
testing::BuiltImage EntryImage() {
  testing::ImageLayout layout;
  layout.image_base = testing::FreeBase(testing::kImageSize, false);
  layout.imports = {{"recorder.dll", {std::string("RecordEntry")}}};
  // The slot is at 0x4000, so the jump's displacement is 0x2FFA.
  layout.code = testing::JumpThroughSlot(testing::kTextRva, testing::ImportSlotRva(layout, 0, 0));
  layout.entry_point = testing::kTextRva;
  return testing::BuildImage(layout);
}

class EntryPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    entry_calls.clear();
    attach_answer = 1;
    table_.Add("recorder.dll", "RecordEntry", reinterpret_cast<std::uintptr_t>(&RecordEntry));
  }
  // Outlives the modules, which are locals of the test bodies; releasing a module lowers use
  // counts in this table.
  LibraryTable table_;
};

TEST_F(EntryPoint, IsCalledToAttachAndToDetach) {
  const testing::BuiltImage image = EntryImage();
  ModulePtr module = LoadModuleFromMemory(image.bytes.data(), image.bytes.size(), &table_);
  ASSERT_TRUE(module);
  EXPECT_TRUE(module->initialized);
  ASSERT_EQ(entry_calls.size(), 1u);
  EXPECT_EQ(entry_calls[0].instance, module->code_base);
  EXPECT_EQ(entry_calls[0].reason, 1u);
  EXPECT_EQ(entry_calls[0].reserved, nullptr);
  // Saved because the module object is gone when the detach call is checked.
  void* base = module->code_base;
  module.reset();
  ASSERT_EQ(entry_calls.size(), 2u);
  EXPECT_EQ(entry_calls[1].instance, base);
  EXPECT_EQ(entry_calls[1].reason, 0u);
  EXPECT_EQ(table_.UseCount("recorder.dll"), 0);
}

TEST_F(EntryPoint, RefusalUnwindsWithoutDetaching) {
  attach_answer = 0;
  const testing::BuiltImage image = EntryImage();
  const ImageRangeCounts before = ImageRangeCountsSoFar();
  EXPECT_FALSE(LoadModuleFromMemory(image.bytes.data(), image.bytes.size(), &table_));
  ASSERT_EQ(entry_calls.size(), 1u);  // the attach only: the module never became initialized
  EXPECT_EQ(entry_calls[0].reason, 1u);
  EXPECT_EQ(table_.UseCount("recorder.dll"), 0);
  const ImageRangeCounts after = ImageRangeCountsSoFar();
  // One range reserved and one released shows that the refusal came after the image was mapped,
  // and that the mapping was given back.
  EXPECT_EQ(after.reserved - before.reserved, 1);
  EXPECT_EQ(after.released - before.released, 1);
}

}  // namespace
}  // namespace ferrowick::skin

#endif
