#pragma once
// A one-shot spawner: once `tough` is active it copies a template under the
// parent of `objectToWatch` and shows a banner. The copy is made in every run;
// the banner slides in only the first time on this install, later runs show it
// for 2 s.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"

class TemplateActivator : public hb::Component {
 public:
  static inline hb::Ref<TemplateActivator> Instance;
  hb::Ref<hb::SceneObject> objectToWatch;
  hb::Template templateToInstantiate;
  hb::Ref<hb::SceneObject> tough;
  hb::Ref<hb::SceneObject> targetToEnable;
  bool instantiatedFlag = false;
  bool alreadyInstantiated = false;
  static constexpr const char* PlayerPrefKey = "TemplateInstantiatedOnce";
  hb::Vec3 localPosition{-3.07f, -0.07f, 0.05f};
  hb::Quat localRotation = hb::Quat::Euler(0, 76.566f, 0);
  // The missing parent has been reported (once, not every frame).
  bool warnedNoParent = false;
  // The copy made in this run.
  hb::Ref<hb::SceneObject> copy;

  static constexpr float kSlideDistance = 1020;

  void OnCreate() override;
  void OnDestroy() override;
  void Update() override;
  hb::Routine ShowBanner();
};
