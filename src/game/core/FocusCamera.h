#pragma once
// The temporary camera that shows a newly offered pad: while its rig is on it
// takes over from the player view (the camera brain blends in and out), and
// it follows a marker left at the target for temporaryFocusDuration seconds.
// A focus asked for while a level-up waits for its reward starts once the
// reward is taken; a new focus replaces a running one.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hb {
class CameraRig;
class SceneObject;
}  // namespace hb

class FocusCamera : public hb::Component {
 public:
  static inline hb::Ref<FocusCamera> instance;
  hb::Ref<hb::CameraRig> virtualCamera;  // scene value
  float temporaryFocusDuration = 3;
  hb::RoutineHandle focusRoutine;
  // The spot the view follows; removed when its focus ends or is replaced.
  hb::Ref<hb::SceneObject> marker;

  void SetCameraFocus(hb::SceneObject* target);
  hb::Routine TemporaryFocus(hb::Ref<hb::SceneObject> target);
  // The focus view is on (showing a target).
  bool focusing() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void SetView(bool on);
  void DropMarker();
};
