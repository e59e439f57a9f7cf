// A handler of a numbered or named event: a callable bound to the object
// that owns it, with the name and parameter types of the method it stands
// for. Calling it reads the positional arguments as its parameters (a
// mismatch in count or type is an EventArgumentError) and returns the
// method's result, or an empty std::any for a method returning nothing.
//
//   auto h = EventHandler::Bind<&Chat::OnGlobal>(chatObject, "OnGlobal");
//   auto l = EventHandler::FromCallable("Log", [](ShPlayer* p, std::string t) { ... });
//
// Part of the plugin interface. Main thread.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/EventArg.h"

namespace qw {

namespace detail {

template <class R>
std::any ToResult(R&& r) {
  return std::any(std::decay_t<R>(std::forward<R>(r)));
}

template <class R, class... P, class F, size_t... I>
std::any CallWithArgs(F& f, EventArgs args, std::index_sequence<I...>) {
  if (args.size() != sizeof...(P))
    throw EventArgumentError("the handler takes " + std::to_string(sizeof...(P)) +
                             " arguments, the event has " + std::to_string(args.size()));
  if constexpr (std::is_void_v<R>) {
    f(ReadEventArg<P>(args[I], I)...);
    return {};
  } else {
    return ToResult(f(ReadEventArg<P>(args[I], I)...));
  }
}

template <class T>
struct MethodTraits;
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...)> {
  using Class = C;
  using Result = R;
  static std::vector<ParamType> Params() { return {ParamTypeOf<P>()...}; }
  template <auto M>
  static std::any Call(C* object, EventArgs args) {
    auto f = [object](P... p) -> R { return (object->*M)(std::forward<P>(p)...); };
    return CallWithArgs<R, P...>(f, args, std::index_sequence_for<P...>{});
  }
};
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...) const> : MethodTraits<R (C::*)(P...)> {
  template <auto M>
  static std::any Call(C* object, EventArgs args) {
    auto f = [object](P... p) -> R { return (object->*M)(std::forward<P>(p)...); };
    return CallWithArgs<R, P...>(f, args, std::index_sequence_for<P...>{});
  }
};

template <class F>
struct CallableTraits : CallableTraits<decltype(&F::operator())> {};
template <class C, class R, class... P>
struct CallableTraits<R (C::*)(P...) const> {
  using Result = R;
  static std::vector<ParamType> Params() { return {ParamTypeOf<P>()...}; }
  template <class F>
  static std::any Call(F& f, EventArgs args) {
    return CallWithArgs<R, P...>(f, args, std::index_sequence_for<P...>{});
  }
};
template <class C, class R, class... P>
struct CallableTraits<R (C::*)(P...)> : CallableTraits<R (C::*)(P...) const> {};

}  // namespace detail

class EventHandler {
 public:
  using Invoke = std::function<std::any(EventArgs)>;

  EventHandler() = default;
  EventHandler(std::string name, std::vector<ParamType> parameters, bool returnsValue,
               Invoke invoke)
      : name_(std::move(name)),
        parameters_(std::move(parameters)),
        returnsValue_(returnsValue),
        invoke_(std::move(invoke)) {}

  // Method M of class C on object; the handler keeps the object alive.
  template <auto M, class C>
  static EventHandler Bind(std::shared_ptr<C> object, std::string name) {
    using T = detail::MethodTraits<decltype(M)>;
    static_assert(std::is_base_of_v<typename T::Class, C>, "the method is not of that class");
    typename T::Class* self = object.get();
    return EventHandler(std::move(name), T::Params(), !std::is_void_v<typename T::Result>,
                        [self, keep = std::move(object)](EventArgs args) {
                          return T::template Call<M>(self, args);
                        });
  }

  // A lambda or other callable with a fixed signature.
  template <class F>
  static EventHandler FromCallable(std::string name, F callable) {
    using T = detail::CallableTraits<F>;
    return EventHandler(
        std::move(name), T::Params(), !std::is_void_v<typename T::Result>,
        [f = std::move(callable)](EventArgs args) mutable { return T::Call(f, args); });
  }

  // The method's name: the named-event key and the text of warnings.
  const std::string& Name() const { return name_; }
  const std::vector<ParamType>& Parameters() const { return parameters_; }
  bool ReturnsValue() const { return returnsValue_; }
  explicit operator bool() const { return static_cast<bool>(invoke_); }

  std::any operator()(EventArgs args) const { return invoke_(args); }

 private:
  std::string name_;
  std::vector<ParamType> parameters_;
  bool returnsValue_ = false;
  Invoke invoke_;
};

}  // namespace qw
