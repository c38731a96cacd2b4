/*
 * Converts once, at construction; views from utf8() die with the object.
 */
#include "regex/utf8_form.h"

#include "regex/internal/subject.h"

namespace ferrowick::regex {

Utf8Form::Utf8Form(std::string_view text)
    : subject_(std::make_unique<internal::Utf8Subject>(text)) {}

// Needs the complete Utf8Subject, which the header only declares.
Utf8Form::~Utf8Form() = default;

std::string_view Utf8Form::utf8() const { return subject_->utf8(); }

}  // namespace ferrowick::regex
