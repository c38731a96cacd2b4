// The program's one saved password and its one saved emlog pro API key, kept in the desktop's Secret Service
// (GNOME Keyring, KWallet) through libsecret: an item of the schema
// "org.ferrowick.SavedPassword" with the attribute program = "ferrowick" in
// the default collection (the key under the schema "org.ferrowick.SavedApiKey"
// with the same attribute). Nothing ever prompts the user: a locked or missing
// collection, or a service that does not answer within two seconds, counts
// as no service, and then nothing is stored or read; after such a silence the
// process does not ask again.
#pragma once

#include <optional>

#include "text/text.h"

namespace ferrowick::account {

// Replaces the saved password with `password`; an empty password removes the
// saved one. False when no service took it.
bool StoreSavedPassword(const text::Text& password);

// The saved password; nullopt when none is saved or no service answered.
std::optional<text::Text> LoadSavedPassword();

// The same for the emlog pro API key, an item of its own beside the password.
bool StoreSavedApiKey(const text::Text& key);
std::optional<text::Text> LoadSavedApiKey();

// The same for the password of the scrape's proxy (the 代理 rule's
// user:password), an item of its own (schema "org.ferrowick.SavedProxyPassword").
bool StoreSavedProxyPassword(const text::Text& password);
std::optional<text::Text> LoadSavedProxyPassword();

}  // namespace ferrowick::account
