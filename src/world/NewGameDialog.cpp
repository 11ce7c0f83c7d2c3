/*
 * Puts a button on a canvas together with a hidden question and its two answers, and ties them to
 * one flow component on that same canvas. The first button shows the question, Yes hides it and
 * runs the reset, and No just hides it.
 */
#include "world/NewGameDialog.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuild.h"
#include "world/Texts.h"

namespace world {

void NewGameFlow::Ask() {
  // busy is optional: calling an empty std::function would throw, so it is tested first.
  if (busy && busy())
    return;
  if (dialog)
    dialog->SetActive(true);
}

void NewGameFlow::Cancel() {
  if (dialog)
    dialog->SetActive(false);
}

void NewGameFlow::Confirm() {
  // The question closes first; with no reset component the press does nothing more than close it
  // and log.
  if (dialog)
    dialog->SetActive(false);
  hb::Log::Info("New game: progress reset at the player's request");
  if (reset)
    reset->ResetGameProgress();
}

NewGameFlow *BuildNewGameButton(hb::SceneObject *canvas) {
  const hb::Color ink = hb::Color::Hex(0x3A2E39);
  hb::Button *button =
      hb::ui::MakeButton(canvas, "NewGameButton", {0, 1}, {190, -118},
                         {340, 90}, hb::Color::Hex(0xB0584A), " ", 44);
  Localise(button->object()->GetComponentInChildren<hb::Text>(true),
           TextId::kNewGame, true);

  // A dim layer over the whole menu takes every press that misses the card.
  auto *shade = hb::ui::MakeStretch(canvas, "NewGameDialog");
  auto *dim =
      shade->object()->AddComponent<hb::Image>(hb::Color{0, 0, 0, 0.55f});
  dim->raycastTarget = true;
  hb::SceneObject *d = shade->object();
  auto *card = hb::ui::MakeImage(d, "Card", {0.5f, 0.5f}, {0, 0}, {900, 460},
                                 hb::Color::Hex(0xFFF8EE), {}, 40);
  hb::SceneObject *c = card->object();
  Localise(hb::ui::MakeText(c, "Question", {0.5f, 0.5f}, {0, 90}, {800, 200},
                            "", 50, ink, hb::Fonts::Plain()),
           TextId::kResetConfirm, false);
  hb::Button *yes =
      hb::ui::MakeButton(c, "Yes", {0.5f, 0.5f}, {-200, -120}, {320, 120},
                         hb::Color::Hex(0xE04B3A), " ", 56);
  Localise(yes->object()->GetComponentInChildren<hb::Text>(true), TextId::kYes,
           true);
  hb::Button *no =
      hb::ui::MakeButton(c, "No", {0.5f, 0.5f}, {200, -120}, {320, 120},
                         hb::Color::Hex(0x5CC45A), " ", 56);
  Localise(no->object()->GetComponentInChildren<hb::Text>(true), TextId::kNo,
           true);
  d->SetActive(false);

  // busy stays empty here, so Ask shows the dialog every time until the caller sets busy on the
  // returned flow.
  auto *flow = canvas->AddComponent<NewGameFlow>();
  flow->button = button;
  flow->dialog = d;
  flow->reset = canvas->AddComponent<ResetGameManager>();
  // The listeners outlive this function, so they hold a Ref and test it on each press instead of
  // keeping the raw pointer.
  hb::Ref<NewGameFlow> ref(flow);
  button->AddListener([ref] {
    if (ref)
      ref->Ask();
  });
  yes->AddListener([ref] {
    if (ref)
      ref->Confirm();
  });
  no->AddListener([ref] {
    if (ref)
      ref->Cancel();
  });
  return flow;
}

} // namespace world
