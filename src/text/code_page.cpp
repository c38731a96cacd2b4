#include "text/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "text/internal/charset_steps.h"
#include "text/internal/fast_paths.h"
#include "text/internal/icu_reference.h"

namespace ferrowick::text {

namespace {

constexpr char kTextCharset[] = "gb18030";

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// To-Unicode callback: a lone 0x80 is the euro sign of code page 936; every
// other byte sequence that forms no character becomes U+FFFD.
void EuroOrReplacement(const void* /*context*/, UConverterToUnicodeArgs* args,
                       const char* code_units, int32_t length, UConverterCallbackReason reason,
                       UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close or clone: nothing to write
  *error = U_ZERO_ERROR;
  const UChar replacement =
      (length == 1 && static_cast<unsigned char>(code_units[0]) == 0x80) ? 0x20AC : 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// What a converter is opened for. A charset may be wanted for two uses at
// once (a page declared as gb18030 is decoded while its text is encoded as
// Text), so each use has a converter of its own.
enum class Use {
  kDecodeText,     // Text to UTF-16: a lone 0x80 is the euro sign
  kDecodeCharset,  // a page's declared charset to UTF-16
  kEncode,         // UTF-16 to Text
};

// A converter for `name`, or null when ICU knows no such charset. Decoding
// replaces what forms no character by U+FFFD; encoding replaces what the set
// cannot hold by U+FFFD's own form where it has one.
Converter Open(const char* name, Use use) {
  UErrorCode error = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &error));
  if (U_FAILURE(error) || !converter) return nullptr;
  if (use == Use::kDecodeText) {
    ucnv_setToUCallBack(converter.get(), EuroOrReplacement, nullptr, nullptr, nullptr, &error);
  } else {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                        &error);
  }
  // ICU 72 leaves a compound-text converter broken once its substitution
  // string is set: closing it later reads a null pointer, so a page declaring
  // x11-compound-text ended the process when its thread's converters were
  // closed. That converter keeps its own substitution; it only ever decodes.
  if (ucnv_getType(converter.get()) != UCNV_COMPOUND_TEXT) {
    static const UChar kReplacement[] = {0xFFFD};
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_setSubstString(converter.get(), kReplacement, 1, &ignored);
  }
  return converter;
}

// The converters a thread has opened, kept for its next calls: opening one
// allocates and sets it up, which costs more than converting a page of a few
// kilobytes. Entries are keyed by the name they were opened with and their
// use; the most recently used comes first, and beyond kMaxConverters the least
// recently used is closed. Each thread has its own cache, so no converter is
// ever shared between threads.
class ConverterCache {
 public:
  // The converter for `name`, reset to its initial state so nothing of an
  // earlier call (a shift state, a partial character, a byte-order choice)
  // reaches this one; null when ICU knows no such charset. A Get closes at
  // most the least recently used converter, so the pointers of this thread's
  // last two Gets stay valid together.
  UConverter* Get(std::string_view name, Use use) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].use != use || entries_[i].name != name) continue;
      if (i != 0) std::rotate(entries_.begin(), entries_.begin() + i, entries_.begin() + i + 1);
      UConverter* converter = entries_.front().converter.get();
      ucnv_reset(converter);
      return converter;
    }
    Entry entry{std::string(name), use, nullptr};
    entry.converter = Open(entry.name.c_str(), use);
    if (!entry.converter) return nullptr;  // unknown names are not kept
    if (entries_.size() == kMaxConverters) entries_.pop_back();
    entries_.insert(entries_.begin(), std::move(entry));
    return entries_.front().converter.get();
  }

 private:
  static constexpr std::size_t kMaxConverters = 8;
  struct Entry {
    std::string name;
    Use use;
    Converter converter;
  };
  std::vector<Entry> entries_;
};

UConverter* CachedConverter(std::string_view name, Use use) {
  thread_local ConverterCache cache;
  return cache.Get(name, use);
}

std::u16string Decode(UConverter* converter, std::string_view bytes,
                      std::vector<int32_t>* offsets) {
  std::u16string out(bytes.size() + 16, u'\0');
  if (offsets) offsets->assign(out.size(), 0);
  const char* source = bytes.data();
  const char* const source_end = bytes.data() + bytes.size();
  std::size_t written = 0;
  for (;;) {
    UChar* target = out.data() + written;
    const char* const chunk_start = source;
    int32_t* offset_target = offsets ? offsets->data() + written : nullptr;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, out.data() + out.size(), &source, source_end, offset_target,
                   true, &error);
    const std::size_t now = static_cast<std::size_t>(target - out.data());
    if (offsets) {
      // ICU counts offsets from the source pointer of each call.
      const int32_t base = static_cast<int32_t>(chunk_start - bytes.data());
      for (std::size_t i = written; i < now; ++i) (*offsets)[i] += base;
    }
    written = now;
    if (error != U_BUFFER_OVERFLOW_ERROR) break;
    out.resize(out.size() * 2);
    if (offsets) offsets->resize(out.size());
  }
  out.resize(written);
  if (offsets) offsets->resize(written);
  return out;
}

Text Encode(UConverter* converter, std::u16string_view utf16) {
  Text out(utf16.size() * 4 + 16, '\0');  // GB18030 needs at most 4 bytes per code unit
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                         utf16.data(), static_cast<int32_t>(utf16.size()), &error);
  if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING) return Text();
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// `bytes` from `source` to Text through `target`, `step` bytes of the page at
// a time, through a buffer of `step` UTF-16 units. Both converters keep a
// character cut at the end of a step (a byte sequence, a surrogate pair) for
// the next one, and only the last step flushes them, so the result is that of
// one conversion of the whole page: the same replacements, the same byte
// sequences taken as one invalid character. A U+FEFF as the first unit of the
// UTF-16 text is dropped when `drop_bom`. Empty when encoding fails.
Text ConvertInSteps(UConverter* source, UConverter* target, std::string_view bytes,
                    std::size_t step, bool drop_bom) {
  step = std::clamp<std::size_t>(step, 1, internal::kCharsetStep);
  std::array<UChar, internal::kCharsetStep> units;
  std::array<char, 4 * internal::kCharsetStep> encoded;  // GB18030: at most 4 bytes a unit
  const std::size_t encoded_step = 4 * step;
  Text out;
  // Text is seldom longer than the page; the unwritten part of a large
  // reservation is never touched, so it costs address space only.
  out.reserve(bytes.size());
  const char* read = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  bool first_unit = drop_bom;
  for (;;) {
    const char* const step_end =
        static_cast<std::size_t>(end - read) > step ? read + step : end;
    const bool last_bytes = step_end == end;
    UChar* units_end = units.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(source, &units_end, units.data() + step, &read, step_end, nullptr, last_bytes,
                   &error);
    const bool units_full = error == U_BUFFER_OVERFLOW_ERROR;
    // Decoding ends at the end of the page, or where the converter fails:
    // what it gave up to there is still encoded.
    const bool decoded_all = !units_full && (last_bytes || U_FAILURE(error));
    const UChar* unit = units.data();
    if (first_unit && unit != units_end) {
      first_unit = false;
      if (*unit == u'\uFEFF') ++unit;
    }
    for (;;) {
      char* written = encoded.data();
      UErrorCode encode_error = U_ZERO_ERROR;
      ucnv_fromUnicode(target, &written, encoded.data() + encoded_step, &unit, units_end, nullptr,
                       decoded_all, &encode_error);
      out.append(encoded.data(), static_cast<std::size_t>(written - encoded.data()));
      if (encode_error == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(encode_error)) return Text();
      break;
    }
    if (decoded_all) return out;
  }
}

}  // namespace

std::u16string TextToUtf16(std::string_view text, std::vector<int32_t>* offsets) {
  UConverter* converter = CachedConverter(kTextCharset, Use::kDecodeText);
  if (!converter) return std::u16string();
  return Decode(converter, text, offsets);
}

Text Utf16ToText(std::u16string_view utf16) {
  UConverter* converter = CachedConverter(kTextCharset, Use::kEncode);
  if (!converter) return Text();
  return Encode(converter, utf16);
}

std::optional<Text> DecodeFromCharset(std::string_view bytes, std::string_view charset) {
  return internal::DecodeFromCharsetInSteps(bytes, charset, internal::kCharsetStep);
}

namespace internal {

std::optional<Text> DecodeFromCharsetInSteps(std::string_view bytes, std::string_view charset,
                                             std::size_t step) {
  if (charset.empty()) return std::nullopt;  // ICU would open its default converter
  UConverter* source = CachedConverter(charset, Use::kDecodeCharset);
  if (!source) return std::nullopt;
  UConverter* target = CachedConverter(kTextCharset, Use::kEncode);
  if (!target) return Text();
  // UTF-8 and the GB family through the tables, every span they leave
  // through these two converters, reset for each span.
  class Spans final : public SlowSpans {
   public:
    Spans(UConverter* source, UConverter* target, std::size_t step)
        : source_(source), target_(target), step_(step) {}
    Text Convert(std::string_view span, bool at_start) override {
      ucnv_reset(source_);
      ucnv_reset(target_);
      return ConvertInSteps(source_, target_, span, step_, at_start);
    }

   private:
    UConverter* source_;
    UConverter* target_;
    std::size_t step_;
  } spans(source, target, step);
  if (ucnv_getType(source) == UCNV_UTF8) return Utf8ToTextFast(bytes, true, spans);
  UErrorCode error = U_ZERO_ERROR;
  const char* name = ucnv_getName(source, &error);
  if (const KeptPairs* pairs = U_SUCCESS(error) && name ? KeptPairsFor(name) : nullptr) {
    return KeepDoubleBytesFast(bytes, *pairs, spans);
  }
  return ConvertInSteps(source, target, bytes, step, true);
}

std::optional<Text> IcuDecodeFromCharset(std::string_view bytes, std::string_view charset) {
  if (charset.empty()) return std::nullopt;
  UConverter* source = CachedConverter(charset, Use::kDecodeCharset);
  if (!source) return std::nullopt;
  UConverter* target = CachedConverter(kTextCharset, Use::kEncode);
  if (!target) return Text();
  return ConvertInSteps(source, target, bytes, kCharsetStep, true);
}

}  // namespace internal

}  // namespace ferrowick::text
