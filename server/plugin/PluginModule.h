// What a plugin module tells the plugin host about itself: its name, its
// classes in a fixed order (entry class, scripts, jobs, handler holders) and,
// for each handler method, its event number or named-event mark, execution
// mode, parameter types and an invoker. A module has one extern "C" entry
// point, QwPluginModule, returning this descriptor; QW_PLUGIN_MODULE writes
// it. The host checks interfaceVersion (the first member, whose place never
// changes) before it reads anything else.
//
//   QW_PLUGIN_MODULE("Example") {
//     module.Class<ExamplePlugin>();
//     module.Class<ChatRules>()
//         .Target<&ChatRules::OnGlobalChat>("OnGlobalChat",
//             GameSourceEvent::PlayerGlobalChatMessage, ExecutionMode::Event)
//         .CustomTarget<&ChatRules::EnterShop>("EnterShop");
//   }
//
// Plugins build with the same compiler and standard library as the program,
// so C++ types and exceptions cross the boundary. The descriptor lives in
// the module, which is never unloaded. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "foundation/GameSourceEvent.h"
#include "server/plugin/EventHandler.h"
#include "server/plugin/ExecutionMode.h"
#include "server/plugin/Job.h"
#include "server/plugin/Plugin.h"

namespace qw {

// Raised whenever the descriptor structures or any type a plugin shares with
// the program changes shape.
inline constexpr uint32_t kPluginInterfaceVersion = 1;
inline constexpr const char* kPluginEntryPoint = "QwPluginModule";

// Marks a method as a handler of a numbered game event.
struct TargetAttribute {
  int EventID = 0;
  qw::ExecutionMode ExecutionMode = qw::ExecutionMode::Event;
};

struct MethodDescriptor {
  std::string name;
  std::optional<TargetAttribute> target;
  // Marked as the handler of the named event that has the method's name.
  bool customTarget = false;
  std::vector<ParamType> parameters;
  bool returnsValue = false;
  // Binds the method to an object of its class (made by `construct`).
  std::function<EventHandler(const std::shared_ptr<void>& object)> bind;
};

struct ClassDescriptor {
  std::string name;      // without namespace
  std::string fullName;  // with namespace ("Example::ChatRules")
  bool isPlugin = false;
  bool isJob = false;
  bool isScript = false;
  bool isInterface = false;  // abstract: never instantiated
  // Each is empty when the class has no public constructor without
  // parameters (or is not of that kind).
  std::function<std::shared_ptr<void>()> construct;
  std::function<std::unique_ptr<Plugin>()> constructPlugin;
  std::function<std::unique_ptr<IScript>()> constructScript;
  const JobType* jobType = nullptr;
  // The class's own handler methods, in declaration order.
  std::vector<MethodDescriptor> methods;
};

struct ModuleDescriptor {
  uint32_t interfaceVersion = kPluginInterfaceVersion;
  // The name the module declares for itself; not its file name.
  std::string name;
  std::vector<ClassDescriptor> classes;
};

using PluginEntryPoint = const ModuleDescriptor* (*)();

template <class C>
class ClassBuilder {
 public:
  ClassBuilder(ModuleDescriptor& module, size_t index) : module_(module), index_(index) {}

  template <auto M>
  ClassBuilder& Target(std::string methodName, int eventID, ExecutionMode executionMode) {
    MethodDescriptor& m = AddMethod<M>(std::move(methodName));
    m.target = TargetAttribute{eventID, executionMode};
    return *this;
  }
  template <auto M>
  ClassBuilder& Target(std::string methodName, GameSourceEvent event, ExecutionMode executionMode) {
    return Target<M>(std::move(methodName), static_cast<int>(event), executionMode);
  }
  template <auto M>
  ClassBuilder& CustomTarget(std::string methodName) {
    AddMethod<M>(std::move(methodName)).customTarget = true;
    return *this;
  }

 private:
  template <auto M>
  MethodDescriptor& AddMethod(std::string methodName) {
    using T = detail::MethodTraits<decltype(M)>;
    static_assert(std::is_same_v<typename T::Class, C>,
                  "a class lists only the methods it declares itself");
    MethodDescriptor m;
    m.name = methodName;
    m.parameters = T::Params();
    m.returnsValue = !std::is_void_v<typename T::Result>;
    m.bind = [methodName](const std::shared_ptr<void>& object) {
      return EventHandler::Bind<M>(std::static_pointer_cast<C>(object), methodName);
    };
    auto& methods = module_.classes[index_].methods;
    methods.push_back(std::move(m));
    return methods.back();
  }

  // By index: listing further classes may move the descriptors.
  ModuleDescriptor& module_;
  size_t index_;
};

class ModuleBuilder {
 public:
  explicit ModuleBuilder(ModuleDescriptor& d) : d_(d) {}

  // Classes are listed in the module's own order; the first that derives
  // from Plugin is the entry class.
  template <class C>
  ClassBuilder<C> Class() {
    ClassDescriptor c;
    c.fullName = TypeName(typeid(C));
    c.name = detail::SimpleTypeName(typeid(C));
    c.isPlugin = std::is_base_of_v<Plugin, C>;
    c.isJob = std::is_base_of_v<Job, C>;
    c.isScript = std::is_base_of_v<IScript, C>;
    c.isInterface = std::is_abstract_v<C>;
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
      c.construct = [] { return std::static_pointer_cast<void>(std::make_shared<C>()); };
      if constexpr (std::is_base_of_v<Plugin, C>)
        c.constructPlugin = [] { return std::unique_ptr<Plugin>(std::make_unique<C>()); };
      if constexpr (std::is_base_of_v<IScript, C>)
        c.constructScript = [] { return std::unique_ptr<IScript>(std::make_unique<C>()); };
    }
    if constexpr (std::is_base_of_v<Job, C>) c.jobType = JobType::Of<C>();
    d_.classes.push_back(std::move(c));
    return ClassBuilder<C>(d_, d_.classes.size() - 1);
  }

  template <class F>
  static ModuleDescriptor Build(std::string name, F describe) {
    ModuleDescriptor d;
    d.name = std::move(name);
    ModuleBuilder builder(d);
    describe(builder);
    return d;
  }

 private:
  ModuleDescriptor& d_;
};

}  // namespace qw

// Defines the module's entry point; the braces that follow fill `module`.
#define QW_PLUGIN_MODULE(moduleName)                                              \
  static void QwDescribeModule(::qw::ModuleBuilder& module);                      \
  extern "C" __attribute__((visibility("default"))) const ::qw::ModuleDescriptor* \
  QwPluginModule() {                                                              \
    static const ::qw::ModuleDescriptor descriptor =                              \
        ::qw::ModuleBuilder::Build(moduleName, &QwDescribeModule);                \
    return &descriptor;                                                           \
  }                                                                               \
  static void QwDescribeModule(::qw::ModuleBuilder& module)
