#pragma once

#include <pylon/route.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pylon {

/// Serves one plain value as text. A body that does not parse as a T is refused with 400, and a
/// method whose function is empty with 500. It exists for the types of the makers below.
template <typename T>
class BasicRoute : public Route {
 public:
  using Getter = std::function<T(Context&)>;
  using Setter = std::function<void(Context&, T)>;
  using Deleter = std::function<void(Context&)>;

  BasicRoute(const std::string& name, const std::string& methods, const RoutePattern& pattern,
             Getter getter, Setter setter, Deleter deleter, Access access);

  void get(Context& context) const override;
  void put(Context& context) override;
  void post(Context& context) override;
  void del(Context& context) override;

 private:
  Getter getter_;
  Setter setter_;
  Deleter deleter_;
};

template <typename T>
[[nodiscard]] std::shared_ptr<Route> make_basic_route(
    const std::string& name, const std::string& methods, const RoutePattern& pattern,
    const typename BasicRoute<T>::Getter& getter, const typename BasicRoute<T>::Setter& setter,
    const typename BasicRoute<T>::Deleter& deleter, Access access) {
  return std::make_shared<BasicRoute<T>>(name, methods, pattern, getter, setter, deleter, access);
}

inline constexpr auto& make_bool_route = make_basic_route<bool>;
inline constexpr auto& make_int32_route = make_basic_route<std::int32_t>;
inline constexpr auto& make_int64_route = make_basic_route<std::int64_t>;
inline constexpr auto& make_uint32_route = make_basic_route<std::uint32_t>;
inline constexpr auto& make_uint64_route = make_basic_route<std::uint64_t>;
inline constexpr auto& make_float_route = make_basic_route<float>;
inline constexpr auto& make_double_route = make_basic_route<double>;
inline constexpr auto& make_string_route = make_basic_route<std::string>;

}  // namespace pylon
