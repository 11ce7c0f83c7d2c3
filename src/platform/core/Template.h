#pragma once
// A template object: a builder function that makes a fresh object tree each
// time it is copied into the scene (Engine::Instantiate).
#include <functional>
#include <memory>
#include <string>

namespace hb {

class SceneObject;

class Template {
 public:
  using Builder = std::function<void(SceneObject& root)>;
  Template() = default;
  Template(std::string name, Builder build)
      : impl_(std::make_shared<Impl>(Impl{std::move(name), std::move(build)})) {}
  explicit operator bool() const { return bool(impl_); }
  const std::string& name() const { return impl_->name; }
  void Build(SceneObject& root) const { impl_->build(root); }
  bool operator==(const Template& o) const { return impl_ == o.impl_; }

 private:
  struct Impl {
    std::string name;
    Builder build;
  };
  std::shared_ptr<const Impl> impl_;
};

}  // namespace hb
