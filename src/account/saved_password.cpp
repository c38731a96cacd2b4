#include "account/saved_password.h"

#include <libsecret/secret.h>
#include <string.h>

#include <atomic>
#include <string>

#include "account/secret_library.h"
#include "text/codecs.h"

namespace ferrowick::account {

using text::Text;

namespace {

// The library, once an entry point below has found it loaded.
const SecretLibrary& Api() { return *LoadSecretLibrary(); }

// How long one store or load may wait for the service, connection included.
constexpr gint64 kServiceTimeoutMicros = 2 * G_USEC_PER_SEC;

// Set once a service let a call run out of time: later calls in this process
// skip it at once instead of freezing the window again for the same wait.
std::atomic<bool> service_silent{false};

// One schema per kind of secret. libsecret matches the schema's name with
// the attributes, so the password and the API key never stand for each other.
SecretSchema MakeSchema(const char* name, bool per_blog = false) {
  return {name,
          SECRET_SCHEMA_NONE,
          {{"program", SECRET_SCHEMA_ATTRIBUTE_STRING},
           {per_blog ? "blog" : nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
          0,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr};
}

struct SecretKind {
  const SecretSchema* schema;
  const char* label;
  std::string blog{};  // the per-blog schemas: the blog the item belongs to
};

SecretKind PasswordSecret() {
  static const SecretSchema schema = MakeSchema("org.ferrowick.SavedPassword");
  return {&schema, "Ferrowick blog password"};
}

SecretKind ApiKeySecret() {
  static const SecretSchema schema = MakeSchema("org.ferrowick.SavedApiKey");
  return {&schema, "Ferrowick emlog pro API key"};
}

// One item per proxy: the attribute "blog" holds the 代理 rule without its
// password (scheme, user, host and port), so tasks with proxies of their own
// keep a password each.
SecretKind ProxyPasswordSecret(std::string proxy) {
  static const SecretSchema schema = MakeSchema("org.ferrowick.SavedProxyPassword", true);
  return {&schema, "Ferrowick download proxy password", std::move(proxy)};
}

SecretKind BlogPasswordSecret(std::string blog) {
  static const SecretSchema schema = MakeSchema("org.ferrowick.BlogPassword", true);
  return {&schema, "Ferrowick blog password", std::move(blog)};
}

SecretKind BlogApiKeySecret(std::string blog) {
  static const SecretSchema schema = MakeSchema("org.ferrowick.BlogApiKey", true);
  return {&schema, "Ferrowick emlog pro API key", std::move(blog)};
}

// The attributes of `kind`'s item; the table points into `kind`, which
// outlives it.
GHashTable* Attributes(const SecretKind& kind) {
  GHashTable* attributes = Api().g_hash_table_new(Api().g_str_hash, Api().g_str_equal);
  Api().g_hash_table_insert(attributes, const_cast<char*>("program"),
                            const_cast<char*>("ferrowick"));
  if (!kind.blog.empty()) {
    Api().g_hash_table_insert(attributes, const_cast<char*>("blog"),
                              const_cast<char*>(kind.blog.c_str()));
  }
  return attributes;
}

void Wipe(std::string& secret) {
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

// Runs asynchronous libsecret calls one after the other on a private main
// context, so that waiting never runs the window's events, and cancels them
// when the deadline passes.
class ServiceCalls {
 public:
  ServiceCalls()
      : context_(Api().g_main_context_new()),
        cancellable_(Api().g_cancellable_new()),
        deadline_(Api().g_get_monotonic_time() + kServiceTimeoutMicros) {
    Api().g_main_context_push_thread_default(context_);
  }
  ~ServiceCalls() {
    // Objects released before this still have clean-up queued on the context.
    while (Api().g_main_context_iteration(context_, FALSE)) {
    }
    Api().g_main_context_pop_thread_default(context_);
    Api().g_object_unref(cancellable_);
    Api().g_main_context_unref(context_);
  }
  ServiceCalls(const ServiceCalls&) = delete;
  ServiceCalls& operator=(const ServiceCalls&) = delete;

  GCancellable* cancellable() const { return cancellable_; }
  static void Done(GObject*, GAsyncResult* result, gpointer self) {
    static_cast<ServiceCalls*>(self)->result_ =
        static_cast<GAsyncResult*>((Api().g_object_ref)(result));
  }

  // Waits for the call just started with Done and `this` as its callback and
  // returns its result (owned by the caller). Past the deadline the call is
  // cancelled; a cancelled call still completes, with an error.
  GAsyncResult* Wait() {
    while (result_ == nullptr) {
      const gint64 left = deadline_ - Api().g_get_monotonic_time();
      if (left <= 0 && !Api().g_cancellable_is_cancelled(cancellable_)) {
        service_silent = true;
        Api().g_cancellable_cancel(cancellable_);
      }
      GSource* wake =
          Api().g_timeout_source_new(left > 0 ? static_cast<guint>(left / 1000 + 1) : 50);
      Api().g_source_set_callback(
          wake, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
      Api().g_source_attach(wake, context_);
      Api().g_main_context_iteration(context_, TRUE);
      Api().g_source_destroy(wake);
      Api().g_source_unref(wake);
    }
    GAsyncResult* result = result_;
    result_ = nullptr;
    return result;
  }

  // A new connection to the service with a session for secrets; null when
  // none answers.
  SecretService* OpenService() {
    Api().secret_service_open(Api().secret_service_get_type(), nullptr, SECRET_SERVICE_OPEN_SESSION,
                              cancellable_, &Done, this);
    GAsyncResult* result = Wait();
    SecretService* service = Api().secret_service_open_finish(result, nullptr);
    Api().g_object_unref(result);
    return service;
  }

 private:
  GMainContext* context_;
  GCancellable* cancellable_;
  gint64 deadline_;
  GAsyncResult* result_ = nullptr;
};

bool ClearSaved(ServiceCalls& calls, SecretService* service, const SecretKind& kind) {
  GHashTable* attributes = Attributes(kind);
  Api().secret_service_clear(service, kind.schema, attributes, calls.cancellable(),
                             &ServiceCalls::Done, &calls);
  Api().g_hash_table_unref(attributes);
  GAsyncResult* result = calls.Wait();
  GError* error = nullptr;
  Api().secret_service_clear_finish(service, result, &error);
  Api().g_object_unref(result);
  const bool ok = error == nullptr;  // FALSE without an error only means nothing was there
  Api().g_clear_error(&error);
  return ok;
}

SecretCollection* CollectionForAlias(ServiceCalls& calls, SecretService* service,
                                     const char* alias) {
  Api().secret_collection_for_alias(service, alias, SECRET_COLLECTION_NONE, calls.cancellable(),
                                    &ServiceCalls::Done, &calls);
  GAsyncResult* result = calls.Wait();
  SecretCollection* collection = Api().secret_collection_for_alias_finish(result, nullptr);
  Api().g_object_unref(result);
  return collection;
}

bool CreateSaved(ServiceCalls& calls, SecretService* service, const SecretKind& kind,
                 const Text& password) {
  // A keyring without a default collection (a bare session keyring) still has
  // its in-memory session collection.
  SecretCollection* collection = CollectionForAlias(calls, service, SECRET_COLLECTION_DEFAULT);
  if (collection == nullptr)
    collection = CollectionForAlias(calls, service, SECRET_COLLECTION_SESSION);
  if (collection == nullptr) return false;
  if (Api().secret_collection_get_locked(collection)) {  // unlocking would prompt
    Api().g_object_unref(collection);
    return false;
  }
  std::string utf8 = text::TextToUtf8(password);
  SecretValue* value =
      Api().secret_value_new(utf8.data(), static_cast<gssize>(utf8.size()), "text/plain");
  Wipe(utf8);
  GHashTable* attributes = Attributes(kind);
  Api().secret_item_create(collection, kind.schema, attributes, kind.label, value,
                           SECRET_ITEM_CREATE_REPLACE, calls.cancellable(), &ServiceCalls::Done,
                           &calls);
  Api().g_hash_table_unref(attributes);
  Api().secret_value_unref(value);
  GAsyncResult* result = calls.Wait();
  SecretItem* item = Api().secret_item_create_finish(result, nullptr);
  Api().g_object_unref(result);
  Api().g_object_unref(collection);
  if (item == nullptr) return false;
  Api().g_object_unref(item);
  return true;
}

bool StoreSecret(const SecretKind& kind, const Text& password) {
  if (service_silent || LoadSecretLibrary() == nullptr) return false;
  ServiceCalls calls;
  SecretService* service = calls.OpenService();
  if (service == nullptr) return false;
  const bool stored =
      password.empty() ? ClearSaved(calls, service, kind) : CreateSaved(calls, service, kind, password);
  Api().g_object_unref(service);
  return stored;
}

std::optional<Text> LoadSecret(const SecretKind& kind) {
  if (service_silent || LoadSecretLibrary() == nullptr) return std::nullopt;
  ServiceCalls calls;
  SecretService* service = calls.OpenService();
  if (service == nullptr) return std::nullopt;
  GHashTable* attributes = Attributes(kind);
  Api().secret_service_search(service, kind.schema, attributes, SECRET_SEARCH_LOAD_SECRETS,
                              calls.cancellable(), &ServiceCalls::Done, &calls);
  Api().g_hash_table_unref(attributes);
  GAsyncResult* result = calls.Wait();
  GList* items = Api().secret_service_search_finish(service, result, nullptr);
  Api().g_object_unref(result);
  std::optional<Text> password;
  if (items != nullptr) {
    // Null for an item in a locked collection: its secret stays unread.
    if (SecretValue* value = Api().secret_item_get_secret(static_cast<SecretItem*>(items->data))) {
      gsize length = 0;
      const gchar* bytes = Api().secret_value_get(value, &length);
      std::string utf8(bytes, length);
      password = text::Utf8ToText(utf8);
      Wipe(utf8);
      Api().secret_value_unref(value);
    }
  }
  Api().g_list_free_full(items, Api().g_object_unref);
  Api().g_object_unref(service);
  return password;
}

}  // namespace

bool StoreSavedPassword(const Text& password) { return StoreSecret(PasswordSecret(), password); }

std::optional<Text> LoadSavedPassword() { return LoadSecret(PasswordSecret()); }

bool StoreSavedApiKey(const Text& key) { return StoreSecret(ApiKeySecret(), key); }

std::optional<Text> LoadSavedApiKey() { return LoadSecret(ApiKeySecret()); }

bool StoreSavedProxyPassword(const Text& proxy, const Text& password) {
  return StoreSecret(ProxyPasswordSecret(text::TextToUtf8(proxy)), password);
}

std::optional<Text> LoadSavedProxyPassword(const Text& proxy) {
  return LoadSecret(ProxyPasswordSecret(text::TextToUtf8(proxy)));
}
std::string BlogSecretName(ui::BlogKind kind, const Text& site, const Text& account) {
  return std::string(ui::BlogKindName(kind)) + " " + text::TextToUtf8(site) + " " +
         text::TextToUtf8(account);
}

bool StoreBlogSecret(ui::BlogKind kind, const Text& site, const Text& account, const Text& secret) {
  const std::string blog = BlogSecretName(kind, site, account);
  return StoreSecret(
      kind == ui::BlogKind::kEmlogPro ? BlogApiKeySecret(blog) : BlogPasswordSecret(blog), secret);
}

std::optional<Text> LoadBlogSecret(ui::BlogKind kind, const Text& site, const Text& account) {
  const std::string blog = BlogSecretName(kind, site, account);
  return LoadSecret(kind == ui::BlogKind::kEmlogPro ? BlogApiKeySecret(blog)
                                                    : BlogPasswordSecret(blog));
}

}  // namespace ferrowick::account
