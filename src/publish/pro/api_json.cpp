#include "publish/pro/api_json.h"

namespace ferrowick::publish::pro {

nlohmann::json ParseApiJson(std::string_view text) {
  // The library's parser keeps its own stack on the heap; the callback sees
  // the depth of each value and drops everything once a level is too deep,
  // so the parse of a deep text builds nothing and the answer is refused.
  bool too_deep = false;
  nlohmann::json value = nlohmann::json::parse(
      text,
      [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // `depth` counts the levels around this value: the top level is 0.
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth) too_deep = true;
        return !too_deep;
      },
      false);
  if (too_deep) return nlohmann::json(nlohmann::json::value_t::discarded);
  return value;
}

}  // namespace ferrowick::publish::pro
