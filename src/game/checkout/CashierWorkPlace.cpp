/*
 * Trigger contacts mark the checkout as staffed, and Update clears the flags for an occupant that
 * vanishes without an exit call.
 */
#include "game/checkout/CashierWorkPlace.h"

#include "game/checkout/Cashier.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/TriggerVolume.h"

void CashierWorkPlace::OnTriggerStay(hb::TriggerVolume& other) {
  Cashier* c = cashier.get();
  if (!c) return;
  hb::SceneObject* body = other.object();
  const std::string& tag = body->tag();
  if (tag == "Farmer" || tag == "MoneyReciver") {
    c->cashierIsHere = true;
    currentCashier = body;
    staffed_ = true;
  }
  if (tag == "Player") {
    playerInside = true;
    c->cashierIsHere = true;
    c->playerIsHere = true;
    currentCashier = body;
    staffed_ = true;
  }
  if (tag == "NO") c->cashierIsHere = false;
}

void CashierWorkPlace::OnTriggerExit(hb::TriggerVolume& other) {
  hb::SceneObject* body = other.object();
  if (body->tag() == "Player") playerInside = false;
  // Only the recorded occupant's exit ends the staffing; when someone else leaves, cashierIsHere
  // stays as it is.
  if (currentCashier.get() == body) {
    currentCashier = nullptr;
    staffed_ = false;
    if (Cashier* c = cashier.get()) c->cashierIsHere = false;
  }
}

void CashierWorkPlace::Update() {
  Cashier* c = cashier.get();
  // A destroyed or switched-off occupant is dropped here. staffed_ is needed because a destroyed
  // one reads as none, just like a post nobody has taken.
  if (staffed_ && (!currentCashier || !currentCashier->activeInHierarchy())) {
    currentCashier = nullptr;
    staffed_ = false;
    if (c) c->cashierIsHere = false;
  }
  if (!playerInside && c) c->playerIsHere = false;
}
