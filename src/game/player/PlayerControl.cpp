#include "game/player/PlayerControl.h"

#include <algorithm>
#include <cmath>

#include "game/checkout/Cashier.h"
#include "game/checkout/CollectMoney.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/events/ZombieManager.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Cart.h"
#include "game/goods/ParabolicMovement.h"
#include "game/goods/Stack.h"
#include "game/npc/AIController.h"
#include "game/player/CamFollow.h"
#include "game/player/CollectorContacts.h"
#include "game/player/TapKetHang.h"
#include "game/shell/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/anim/Animator.h"
#include "platform/input/Joystick.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"

void PlayerControl::ShowHud(hb::Ref<hb::SceneObject> UIManager::*button, bool on) {
  if (UIManager* ui = UIManager::instance.get()) Show(ui->*button, on);
}

void PlayerControl::Show(hb::Ref<hb::SceneObject>& obj, bool on) {
  if (hb::SceneObject* o = obj.get())
    if (o->activeSelf() != on) o->SetActive(on);
}

void PlayerControl::onbuttonclick() {
  if (AIController* ai = farmertoslap.get()) ai->doit();
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Slot(12));
}

void PlayerControl::Start() {
  oldPos = transform().position();
  oldRotation = transform().rotation();
}

void PlayerControl::Update() {
  const float dt = hb::Time::deltaTime();
  GameManager* gm = GameManager::instance.get();

  float h = 0, v = 0;
  if (hb::Joystick* j = _joystick.get()) {
    h = j->Horizontal();
    v = j->Vertical();
  }
  // Both axes are negated: the camera looks toward -z, so the stick's right
  // is world -x and its up is world -z.
  hb::Vec3 d{-h, 0, -v};
  const float len = d.Length();
  d = len > 0.00001f ? d / len : hb::Vec3::Zero();
  const float boost = gm ? gm->speedBoost : 1.0f;
  const float s = std::min(speed * boost, kMaxSpeed);
  _velocity = d * s;
  if (hb::Animator* a = animator.get()) a->SetFloat("Speed", _velocity.Length());

  // An axis below the dead threshold (or a speed of 0) gives no direction to
  // face; the facing then stays as it was rather than snapping to the world's.
  if ((h != 0 || v != 0) && _velocity.SqrLength() > 0) {
    hb::Quat facing = hb::Quat::LookRotation(_velocity);
    if (car)
      transform().SetRotation(hb::RotateTowards(transform().rotation(), facing, rotationSpeed * dt));
    else
      transform().SetRotation(facing);
  }
  if (_velocity.SqrLength() >= 1e-10f) {
    Show(tool, false);
    idleTime = 0;
    Show(ZZZ, false);
  }
  if (Busy()) {
    idleTime = 0;
    Show(ZZZ, false);
  }
  idleTime += dt;
  if (idleTime > kIdleMarkerSeconds) Show(ZZZ, true);
  Show(Speedy, gm && gm->speedBoostTime > 0);

  ApplyGravity();
  if (hb::CharacterMover* m = _characterController.get()) m->Move(_velocity * dt);
  if (car && gm && gm->truckTime <= 0) GetOff();
  spawnTime += dt;
}

// Standing still is not idling while the player works where it stands:
// serving a line at the checkout, collecting money, paying into a pad, or
// loading and unloading the stack. A sleeping sign over a busy player reads
// as plainly wrong.
bool PlayerControl::Busy() const {
  if (takingMoney || payMoney) return true;
  if (const Cart* c = cart.get(); c && c->taking) return true;
  const Cashier* till = cashier.get();
  return till && till->playerIsHere && (till->inLine > 0 || till->isTaking);
}

void PlayerControl::ApplyGravity() {
  hb::CharacterMover* m = _characterController.get();
  if (m && m->isGrounded())
    _velocity.y = 0;
  else
    _velocity.y -= gravity * hb::Time::deltaTime();
}

void PlayerControl::OnDisable() { spawnTime = 0; }

void PlayerControl::Grab(Stack* stack) {
  GameManager* gm = GameManager::instance.get();
  if (!stack || !gm) return;
  if (car && gm->truckTime <= 1) return;
  if (Cart* c = cart.get()) c->Add(stack, gm->maxCart);
}

// The contact rules, tested in this order on the body that stays. Rules whose
// other side is built later (money piles, pads, the zombie, sleeping workers,
// the hired cashier, farm places) are completed by those parts.
void PlayerControl::OnTriggerStay(hb::TriggerVolume& other) {
  hb::SceneObject* o = other.object();
  // Runs for every contact of every step: each test is mostly a size check
  // (and reads the tag afresh: a handler above may have changed it).
  const std::string& tag = o->tag();
  auto is = [&tag](std::string_view name) { return std::string_view(tag) == name; };
  if (is("MoneyPile")) {
    if (MoneyPiile* p = o->GetComponent<MoneyPiile>()) TakeMyMoney(p);
  }
  if (is("Unlock")) {
    if (Unlock* u = o->GetComponent<Unlock>(); u && !u->unlockByRewardAd) PayMoney(u);
  }
  if (is("Zombie")) {
    // The zombie fell asleep while the player stands by it: the button goes.
    if (ZombieManager* z = ZombieManager::instance.get(); z && z->isPaused) ShowHud(&UIManager::ZombieButton, false);
  }
  if (is("STOP")) {
    // The zone hangs three levels below the worker's root.
    hb::SceneObject* root = o->parent() && o->parent()->parent() ? o->parent()->parent()->parent() : nullptr;
    AIController* ai = root ? root->GetComponent<AIController>() : nullptr;
    // Where two hands' zones overlap the player stands at both in one step;
    // a sleeping hand met first keeps the button, or an awake hand beside
    // him would hide it wherever the player stood.
    const AIController* held = farmertoslap.get();
    const uint64_t frame = hb::Time::frameCount();
    if (!(held && !held->kaam && sleeperFrame_ == frame && held != ai && (!ai || ai->kaam))) {
      farmertoslap = ai;
      if (ai && !ai->kaam) sleeperFrame_ = frame;
      ShowHud(&UIManager::SLAPButton, ai && !ai->kaam);
    }
  }
  if (is("NO")) ShowHud(&UIManager::cashierslap, true);
  if (is("MoneyReciver")) ShowHud(&UIManager::cashierslap, false);
  if (is("Farm") || is("Farm2") || is("Farm3")) {
    // The player stands on one place for many steps: look its FarmSlot up once.
    if (o != farmObject_.get()) {
      farmObject_ = o;
      farmSlot_ = o->GetComponent<FarmSlot>();
    }
    WorkFarm(farmSlot_.get());
  }
  if (is("Stack") || is("Stack2")) {
    Stack* s = o->GetComponent<Stack>();
    if (!s) s = o->GetComponentInParent<Stack>();
    Grab(s);
  }
}

// Standing still on a farm place that the player works shows the tool and the
// hoeing; a full pile stops it, and so does a finger on the screen.
void PlayerControl::WorkFarm(FarmSlot* farm) {
  if (!farm) return;
  hb::Animator* a = animator.get();
  if (farm->workingFarmer.get() == object() && !FarmSlot::PlayerTouching()) {
    if (farm->farmStatus == 3) {
      if (a) a->SetBool("Work", false);
    } else {
      Show(tool, true);
      if (a) a->SetBool("Work", true);
      idleTime = 0;
    }
  } else {
    Show(tool, false);
    if (a) a->SetBool("Work", false);
  }
}

void PlayerControl::OnTriggerEnter(hb::TriggerVolume& other) {
  hb::SceneObject* o = other.object();
  CollectorTouches(object(), o, spawnTime);
  if (o->CompareTag("Zombie"))
    if (ZombieManager* z = ZombieManager::instance.get(); z && !z->isPaused) ShowHud(&UIManager::ZombieButton, true);
}

void PlayerControl::OnTriggerExit(hb::TriggerVolume& other) {
  hb::SceneObject* o = other.object();
  CollectorLeaves(o);
  if (o->CompareTag("Zombie"))
    if (ZombieManager* z = ZombieManager::instance.get(); z && !z->isPaused) ShowHud(&UIManager::ZombieButton, false);
  if (o->CompareTag("STOP")) ShowHud(&UIManager::SLAPButton, false);
  if (o->CompareTag("NO")) ShowHud(&UIManager::cashierslap, false);
}

void PlayerControl::TakeMyMoney(MoneyPiile* piile) {
  if (MayCollectFrom(piile, takingMoney, cashier.get())) StartRoutine(DelayTake(piile));
}

// One pack from the pile to the player, a frame apart.
hb::Routine PlayerControl::DelayTake(hb::Ref<MoneyPiile> piile) {
  return CollectStep(takingMoney, piile, transform().position());
}

void PlayerControl::PayMoney(Unlock* unlock) {
  // A pad that has not decided its start yet (its first update sets what it
  // still owes) would write any bill paid into it over.
  if (!unlock || payMoney || !unlock->load || unlock->remain <= 0) return;
  StartRoutine(DelayPay(unlock));
}

// One bill from the player into a pad. The balance changes at once; the bill
// is only a picture. The wait makes a whole pad take about 5 / moneyPerPack
// seconds of pauses, whatever its price.
hb::Routine PlayerControl::DelayPay(hb::Ref<Unlock> unlock) {
  payMoney = true;
  GameManager* gm = GameManager::instance.get();
  Unlock* u = unlock.get();
  if (gm && u && u->remain > 0 && gm->money > 0) {
    const float p = float(gm->moneyPerPack);
    if (u->remain >= p && gm->money > p) {
      u->remain -= p;
      gm->money -= p;
    } else if (u->remain < gm->money) {
      gm->money -= u->remain;
      u->remain = 0;
    } else {
      u->remain -= gm->money;
      gm->money = 0;
    }
    const hb::Vec3 from = transform().position();
    if (money) {
      hb::SceneObject* bill = hb::Instantiate(money, from, hb::Quat::Identity());
      hb::Ref<hb::SceneObject> billRef(bill);
      ::ParabolicMovement(bill, u->transform().position(), 0.3f, 1.0f, [billRef] {
        if (hb::SceneObject* b = billRef.get()) hb::Destroy(b);
      });
    }
    if (hb::Random::Range(0, 2) == 0 && gm->money > 0) {
      if (SoundManager* sm = SoundManager::instance.get())
        if (hb::ClipPtr clip = sm->Slot(5)) sm->CreateSound(clip, from, 0.5f);
    }
    co_await hb::Wait(u->price > 0 ? 5.0f / u->price : 0.0f);
  }
  payMoney = false;
}

hb::TweenPtr PlayerControl::ParabolicMovement(hb::SceneObject* object, hb::Vec3 target, float duration, float height,
                                              std::function<void()> onComplete) {
  return ::ParabolicMovement(object, target, duration, height, std::move(onComplete));
}

// ---- the delivery car ----------------------------------------------------------

void PlayerControl::GetCar(hb::TriggerVolume* other) {
  hb::SceneObject* carObject = other ? other->object() : nullptr;
  PlayerControl* carControl = carObject ? carObject->GetComponent<PlayerControl>() : nullptr;
  if (!carControl || !carControl->car || carControl == this) {
    hb::Log::Warning("GetCar: no car behind that volume");
    return;
  }
  if (!isActiveAndEnabled()) return;  // already on the way in
  SetEnabled(false);
  const hb::Vec3 to = seat ? seat->transform.position() : carObject->transform.position();
  hb::Ref<PlayerControl> self(this);
  hb::Ref<PlayerControl> carRef(carControl);
  ::ParabolicMovement(object(), to, 0.5f, 1.0f, [self, carRef] {
    if (self && carRef) self->Board(carRef.get());
  });
}

void PlayerControl::Board(PlayerControl* carControl) {
  hb::SceneObject* carObject = carControl->object();
  if (hb::SceneObject* a = carObject->child(0))
    if (hb::SceneObject* b = a->child(0))
      if (hb::SceneObject* d = b->child(0)) d->SetActive(true);
  carObject->SetTag("Player");
  carControl->SetEnabled(true);
  if (hb::CharacterMover* m = carControl->_characterController.get()) m->SetEnabled(true);
  if (GameManager* gm = GameManager::instance.get()) gm->truckTime = 180;
  if (SoundManager* sm = SoundManager::instance.get())
    if (hb::ClipPtr clip = sm->Slot(11)) sm->CreateSound(clip, transform().position(), 1.0f);

  // Hand the stack over in order. Neither stack may still be filling (an item
  // arriving now would land beside the one handed into its slot), and each
  // item goes into the car's next free slot.
  Cart* mine = cart.get();
  Cart* theirs = carCart.get();
  if (mine) mine->EndTransfer();
  if (theirs) theirs->EndTransfer();
  if (mine && theirs) {
    size_t next = 0;
    for (auto& item : mine->cart) {
      if (!item) continue;
      while (next < theirs->CartPos.size() && (!theirs->CartPos[next] || theirs->CartPos[next]->childCount() > 0))
        ++next;
      if (next >= theirs->CartPos.size()) {
        hb::Log::Warning("GetCar: the car's stack has no free slot left; the rest stays behind");
        break;
      }
      hb::SceneObject* slot = theirs->CartPos[next].get();
      hb::Tweens::Kill(item.get());  // a flight still aiming at this stack
      theirs->cart.push_back(item);
      item->SetParent(slot, true);
      item->transform.SetRotation(theirs->transform().rotation());
      item->transform.localPosition = hb::Vec3::Zero();
      ++next;
    }
    theirs->UpdateCartNumber();
    // What did not fit stays in this stack's slots, and Clear removes it.
    mine->cart.clear();
  }
  if (mine) mine->Clear();
  if (CamFollow* cf = CamFollow::instance.get()) cf->player = carObject;
  object()->SetActive(false);
}

void PlayerControl::GetOff() {
  GameManager* gm = GameManager::instance.get();
  if (gm) gm->truckTime = -100;
  hb::SceneObject* walker = mainPlayer.get();
  if (walker) walker->transform.SetPosition(transform().position());
  object()->SetTag("Untagged");
  transform().SetPosition(oldPos);
  transform().SetRotation(oldRotation);
  // Parked, the car is still: its mover must not keep reporting the last speed.
  if (hb::CharacterMover* m = _characterController.get()) m->Move(hb::Vec3::Zero());
  if (walker) walker->SetActive(true);
  SetEnabled(false);
  if (CamFollow* cf = CamFollow::instance.get()) cf->player = walker;
  if (walker)
    if (auto* pc = walker->GetComponent<PlayerControl>()) pc->SetEnabled(true);
  if (driver) driver->SetActive(false);
  if (TapKetHang* t = hb::FindFirst<TapKetHang>())
    t->CreateStacks(cart.get());
  else if (Cart* c = cart.get())
    c->Clear();
}
