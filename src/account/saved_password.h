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

#include <string>

#include "text/text.h"
#include "ui/blog_kind.h"

namespace ferrowick::account {

// Replaces the saved password with `password`; an empty password removes the
// saved one. False when no service took it.
bool StoreSavedPassword(const text::Text& password);

// The saved password; nullopt when none is saved or no service answered.
std::optional<text::Text> LoadSavedPassword();

// The same for the emlog pro API key, an item of its own beside the password.
bool StoreSavedApiKey(const text::Text& key);
std::optional<text::Text> LoadSavedApiKey();

// The password of the scrape's proxy (the 代理 rule's user:password): one
// item per proxy (schema "org.ferrowick.SavedProxyPassword"), its attribute
// blog = `proxy`, the rule without its password ("http://user@host:3128").
// An empty password removes the item.
bool StoreSavedProxyPassword(const text::Text& proxy, const text::Text& password);
std::optional<text::Text> LoadSavedProxyPassword(const text::Text& proxy);
// The secret of the blog of a task other than the first: one item per blog,
// the password of an emlog 6 blog ("org.ferrowick.BlogPassword") or the API
// key of an emlog pro one ("org.ferrowick.BlogApiKey"), with the attribute
// blog = the kind's name, the site and the account, blank-separated. The
// first task keeps the two items above, so its saved secrets stay where they
// were. An empty secret removes the item.
std::string BlogSecretName(ui::BlogKind kind, const text::Text& site, const text::Text& account);
bool StoreBlogSecret(ui::BlogKind kind, const text::Text& site, const text::Text& account,
                     const text::Text& secret);
std::optional<text::Text> LoadBlogSecret(ui::BlogKind kind, const text::Text& site,
                                         const text::Text& account);

}  // namespace ferrowick::account
