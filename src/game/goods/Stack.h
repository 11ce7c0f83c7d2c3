#pragma once
// A pile: where a farm place puts its output and carriers pick goods up. Shows
// its stock as pre-made item objects switched on and off, restores its count
// from the save record during the restore window.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

namespace hb {
class SceneObject;
}
struct Goods;
class Shelf;

class Stack : public hb::Component {
 public:
  int32_t currentQuantity = 0;
  int32_t pickedUp = 0;   // running total of items taken from here, for the state summary
  int32_t harvested = 0;  // running total of goods that arrived from the farm, likewise
  int32_t stackLimit = 6;
  hb::Ref<Shelf> shelf;  // the shelf of the same product, found at run time
  bool destroy = false;  // destroy the pile's object once it is empty
  const Goods* productToShow = nullptr;
  std::vector<hb::Ref<hb::SceneObject>> pos;  // display slots, fill order
  bool load = false;
  std::vector<hb::Ref<Shelf>> shelves;
  bool shelfFound = false;

  void FindShelf();
  void LoadData();
  void UpdateStockLooks();

  void Start() override;
  void Update() override;

 private:
  // The count and number of slots the display items were last switched for.
  // Only this pile switches them, so while both stay the same nothing is read
  // again: a frame read every slot's item of every pile.
  bool shown_ = false;
  int32_t shownFor_ = 0;
  size_t shownSlots_ = 0;
};
