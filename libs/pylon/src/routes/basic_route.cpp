#include <pylon/refuse.h>
#include <pylon/routes/basic_route.h>
#include <tansy/log.h>
#include <tansy/parse.h>
#include <tansy/text.h>

#include <utility>

namespace pylon {

template <typename T>
BasicRoute<T>::BasicRoute(const std::string& name, const std::string& methods,
                          const RoutePattern& pattern, Getter getter, Setter setter,
                          Deleter deleter, Access access)
    : Route(name, methods, pattern, access),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      deleter_(std::move(deleter)) {}

template <typename T>
void BasicRoute<T>::get(Context& context) const {
  context.reply.set_reply_text(tansy::to_string(getter_(context)));
}

template <typename T>
void BasicRoute<T>::put(Context& context) {
  T value{};
  if (!tansy::try_parse(context.request.data(), &value)) {
    refuse(provider(), BadRequest, "failed to write; cannot parse value");
  }
  setter_(context, std::move(value));
}

template <typename T>
void BasicRoute<T>::post(Context& context) {
  put(context);
}

template <typename T>
void BasicRoute<T>::del(Context& context) {
  deleter_(context);
}

template class BasicRoute<bool>;
template class BasicRoute<std::int32_t>;
template class BasicRoute<std::int64_t>;
template class BasicRoute<std::uint32_t>;
template class BasicRoute<std::uint64_t>;
template class BasicRoute<float>;
template class BasicRoute<double>;
template class BasicRoute<std::string>;

}  // namespace pylon
