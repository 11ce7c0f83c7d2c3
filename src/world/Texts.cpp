/*
 * Holds the game's wording in English and Vietnamese and hands it out by number. The rows are
 * turned once into a shared table, which both the LanguageManager built here and SceneText read,
 * so the two agree on what an id means. SceneText gives a plain string in the language set at that
 * moment, while the Localise overloads attach a LaguageSetter that carries the id along with the
 * text it belongs to. SceneText needs no LanguageManager, so it can be called before
 * BuildLanguageManager.
 */
#include "world/Texts.h"

#include <memory>

#include "game/shell/LaguageSetter.h"
#include "game/shell/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace world {
namespace {

// One text in both languages. Rows may repeat a wording: ids 1 and 42 are both "Level" in English
// but differ in Vietnamese, so equal English is no reason to merge them. A placeholder such as {0}
// in row 127 has to appear in both columns.
struct Row {
  const char* eng;
  const char* vni;
};

// In text-id order: the position of a row is its id.
const Row kRows[] = {
    /* 0 */ {"Money", "Tiền"},
    /* 1 */ {"Level", "Cấp độ"},
    /* 2 */ {"Experience", "Kinh nghiệm"},
    /* 3 */ {"Settings", "Cài đặt"},
    /* 4 */ {"Sound", "Âm thanh"},
    /* 5 */ {"Music", "Nhạc"},
    /* 6 */ {"Language", "Ngôn ngữ"},
    /* 7 */ {"Paused", "Tạm dừng"},
    /* 8 */ {"Resume", "Tiếp tục"},
    /* 9 */ {"Quit", "Thoát"},
    /* 10 */ {"Restart", "Chơi lại"},
    /* 11 */ {"Upgrades", "Nâng cấp"},
    /* 12 */ {"Fields", "Cánh đồng"},
    /* 13 */ {"Animals", "Vật nuôi"},
    /* 14 */ {"Factories", "Nhà máy"},
    /* 15 */ {"All", "Tất cả"},
    /* 16 */ {"Level up!", "Lên cấp!"},
    /* 17 */ {"Capacity", "Sức chứa"},
    /* 18 */ {"Reward", "Phần thưởng"},
    /* 19 */ {"Claim", "Nhận"},
    /* 20 */ {"Claim x3", "Nhận x3"},
    /* 21 */ {"Watch an ad", "Xem quảng cáo"},
    /* 22 */ {"Spin the wheel!", "Quay vòng quay!"},
    /* 23 */ {"Spin", "Quay"},
    /* 24 */ {"Close", "Đóng"},
    /* 25 */ {"Lucky Wheel", "Vòng quay may mắn"},
    /* 26 */ {"Short of money?", "Thiếu tiền à?"},
    /* 27 */ {"Watch an ad to get help with this area", "Xem quảng cáo để được hỗ trợ mở khu vực này"},
    /* 28 */ {"No, thanks", "Không, cảm ơn"},
    /* 29 */
    {"A customer stole from you! Don't keep them waiting too long in line.",
     "Một khách hàng đã ăn trộm! Đừng để khách phải xếp hàng chờ quá lâu."},
    /* 30 */
    {"Your worker fell asleep! Walk up and press SLAP to wake them.",
     "Nhân viên của bạn ngủ gật! Hãy lại gần và nhấn TÁT để đánh thức."},
    /* 31 */ {"SLAP", "TÁT"},
    /* 32 */ {"A zombie is taking your money!", "Một con zombie đang lấy tiền của bạn!"},
    /* 33 */ {"Ad break in", "Quảng cáo sau"},
    /* 34 */ {"Free Spin", "Lượt quay miễn phí"},
    /* 35 */ {"FREE", "MIỄN PHÍ"},
    /* 36 */ {"Max", "Tối đa"},
    /* 37 */ {"Delivery car", "Xe giao hàng"},
    /* 38 */ {"Drive", "Lái xe"},
    /* 39 */ {"Fuel", "Nhiên liệu"},
    /* 40 */ {"Carry much more for 3 minutes!", "Chở được nhiều hơn trong 3 phút!"},
    /* 41 */ {"Unlocks at level", "Mở khóa ở cấp"},
    /* 42 */ {"Level", "Cấp"},
    /* 43 */ {"Locked", "Đã khóa"},
    /* 44 */ {"Tap to play", "Chạm để chơi"},
    /* 45 */ {"Play", "Chơi"},
    /* 46 */ {"Loading...", "Đang tải..."},
    /* 47 */ {"Your privacy", "Quyền riêng tư của bạn"},
    /* 48 */
    {"We use your data to show ads and to improve the game. Please accept to continue.",
     "Chúng tôi sử dụng dữ liệu của bạn để hiển thị quảng cáo và cải thiện trò chơi. "
     "Vui lòng đồng ý để tiếp tục."},
    /* 49 */ {"Privacy policy", "Chính sách quyền riêng tư"},
    /* 50 */ {"Terms of use", "Điều khoản sử dụng"},
    /* 51 */ {"Accept", "Đồng ý"},
    /* 52 */ {"Rate us", "Đánh giá"},
    /* 53 */ {"Version", "Phiên bản"},
    /* 54 */ {"New area unlocked!", "Đã mở khu vực mới!"},
    /* 55 */ {"Income x2", "Thu nhập x2"},
    /* 56 */ {"Speed x2", "Tốc độ x2"},
    /* 57 */ {"Income boost", "Tăng thu nhập"},
    /* 58 */ {"Speed boost", "Tăng tốc độ"},
    /* 59 */ {"Watch an ad for a 150 s boost", "Xem quảng cáo để được tăng 150 giây"},
    /* 60 */ {"Corn", "Ngô"},
    /* 61 */ {"Tomato", "Cà chua"},
    /* 62 */ {"Egg", "Trứng"},
    /* 63 */ {"Wheat", "Lúa mì"},
    /* 64 */ {"Bread", "Bánh mì"},
    /* 65 */ {"Milk", "Sữa"},
    /* 66 */ {"Cheese", "Phô mai"},
    /* 67 */ {"Strawberry", "Dâu tây"},
    /* 68 */ {"Jam", "Mứt"},
    /* 69 */ {"Hire a farm worker", "Thuê nông dân"},
    /* 70 */ {"Hire a cashier", "Thuê thu ngân"},
    /* 71 */ {"Hire a shipper", "Thuê người giao hàng"},
    /* 72 */ {"Shop", "Cửa hàng"},
    /* 73 */ {"Checkout", "Quầy thu ngân"},
    /* 74 */ {"Sleeping", "Đang ngủ"},
    /* 75 */ {"Wake up!", "Dậy đi!"},
    /* 76 */ {"Full", "Đầy"},
    /* 77 */ {"Out of stock", "Hết hàng"},
    /* 78 */ {"Not enough money", "Không đủ tiền"},
    /* 79 */ {"No ad available right now", "Hiện chưa có quảng cáo"},
    /* 80 */ {"Reset progress", "Xóa tiến trình"},
    /* 81 */ {"Start over? All progress will be lost.", "Chơi lại từ đầu? Mọi tiến trình sẽ bị mất."},
    /* 82 */ {"Yes", "Có"},
    /* 83 */ {"No", "Không"},
    /* 84 */ {"On", "Bật"},
    /* 85 */ {"Off", "Tắt"},
    /* 86 */ {"English", "Tiếng Anh"},
    /* 87 */ {"Vietnamese", "Tiếng Việt"},
    /* 88 */ {"Next free spin in", "Lượt quay miễn phí tiếp theo sau"},
    /* 89 */ {"Put the zombie to sleep", "Ru con zombie ngủ"},
    /* 90 */ {"Thief!", "Kẻ trộm!"},
    /* 91 */ {"a little farm & shop game", "trò chơi nông trại và cửa hàng nhỏ"},
    /* 92 */ {"Grow it. Stock it. Sell it.", "Trồng trọt. Bày hàng. Bán hàng."},
    /* 93 */ {"PLAY", "CHƠI"},
    /* 94 */ {"HAYBROOK MARKET", "CHỢ HAYBROOK"},
    /* 95 */ {"Lv", "Cấp"},
    /* 96 */ {"English", "Tiếng Việt"},
    /* 97 */ {"No internet connection", "Không có kết nối mạng"},
    /* 98 */ {"New game", "Trò chơi mới"},
    /* 99 */ {"Progress cannot be saved on this device", "Không thể lưu tiến trình trên thiết bị này"},
    /* 100 */ {"Zzz", "Khò khò"},
    /* 101 */ {"Fresh from the field", "Tươi từ cánh đồng"},
    /* 102 */
    {"Stand still on a ripe field to harvest it,\nthen carry the crop to its shelf.",
     "Đứng yên trên ruộng chín để thu hoạch,\nrồi mang nông sản lên kệ."},
    /* 103 */ {"Keep the shelves full", "Giữ kệ luôn đầy hàng"},
    /* 104 */
    {"Walk into a shelf to unload every\nmatching item you carry.",
     "Đi vào kệ để dỡ mọi món hàng\ncùng loại bạn đang mang."},
    /* 105 */ {"Serve the line", "Phục vụ hàng chờ"},
    /* 106 */
    {"Stand at the checkout mat and the\ncustomers pay one after the other.",
     "Đứng trên thảm ở quầy thu ngân,\nkhách sẽ lần lượt trả tiền."},
    /* 107 */ {"Pick up your earnings", "Nhặt tiền kiếm được"},
    /* 108 */
    {"Walk over the money pile beside the\ncheckout to collect it.",
     "Đi qua đống tiền cạnh quầy\nthu ngân để nhặt tiền."},
    /* 109 */ {"Open new areas", "Mở khu vực mới"},
    /* 110 */
    {"Stand on the offered pad to pay it off\nand open the next part of the village.",
     "Đứng trên ô được mời để trả tiền\nvà mở phần tiếp theo của ngôi làng."},
    /* 111 */ {"Wake your workers", "Đánh thức nhân viên"},
    /* 112 */
    {"Hired hands doze off now and then.\nWalk up and give them a SLAP!",
     "Người làm thuê thỉnh thoảng ngủ gật.\nHãy lại gần và TÁT họ!"},
    /* 113 */ {"Spin the lucky wheel", "Quay vòng quay may mắn"},
    /* 114 */
    {"A free spin every 10 minutes: money,\nexperience or a 150-second boost.",
     "Cứ 10 phút một lượt quay miễn phí: tiền,\nkinh nghiệm hoặc tăng tốc 150 giây."},
    /* 115 */ {"Level up", "Lên cấp"},
    /* 116 */
    {"Each level lets you carry one more\nitem on your stack.", "Mỗi cấp cho bạn mang thêm\nmột món trên chồng hàng."},
    /* 117 */ {"Stand on the pad to open it", "Đứng trên ô để mở khu vực"},
    /* 118 */ {"Stand on the field to plant", "Đứng trên ruộng để gieo trồng"},
    /* 119 */ {"The corn is growing...", "Ngô đang lớn..."},
    /* 120 */ {"Stand on the field to harvest", "Đứng trên ruộng để thu hoạch"},
    /* 121 */ {"Stand at the pile to pick up the corn", "Đứng ở đống ngô để nhặt ngô"},
    /* 122 */ {"Carry the corn to the shelf", "Mang ngô lên kệ"},
    /* 123 */ {"Stand at the checkout", "Đứng ở quầy thu ngân"},
    /* 124 */ {"Walk over the money to collect it", "Đi qua đống tiền để nhặt tiền"},
    /* 125 */ {"AD", "QC"},
    /* 126 */ {"Close", "Đóng"},
    /* 127 */ {"Close in {0}", "Đóng sau {0}"},
    /* 128 */ {"Collect", "Nhận"},
    /* 129 */ {"Watch to the end to earn the reward", "Xem đến hết để nhận thưởng"},
    /* 130 */ {"Reward earned!", "Đã nhận thưởng!"},
    /* 131 */ {"The game continues in a moment", "Trò chơi sẽ tiếp tục ngay"},
    /* 132 */
    {"Your cashier has entered power-saving mode. Kindly wake her up before customers start stacking.",
     "Thu ngân của bạn đã vào chế độ tiết kiệm năng lượng. Hãy đánh thức cô ấy trước khi khách xếp hàng dài."},
    /* 133 */
    {"The crops aren't going to harvest themselves... wake your farmer up!",
     "Mùa màng sẽ không tự thu hoạch đâu... hãy đánh thức nông dân của bạn!"},
    /* 134 */ {"OPEN", "MỞ CỬA"},
};

// Stops the build when a row is added without its id or the other way round. It compares only the
// counts, so two swapped rows still compile and show each other's text. A row put in the middle
// moves every later id by one, and the enum has to move with it.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == size_t(TextId::kCount), "every text id needs its row");

}  // namespace

// Every caller gets the same table object, not a copy, so a change made through one pointer is
// seen by all the others.
ExcelLanguagePtr TextTable() {
  // A function-local static is filled on the first call and kept until the program ends; later
  // calls only copy the pointer. The language also guarantees that it is built once if two threads
  // arrive together.
  static const ExcelLanguagePtr table = [] {
    auto t = std::make_shared<ExcelLanguage>();
    int32_t id = 0;
    // The id is counted up along with the position, so the entry at index n carries id n.
    // SceneText relies on this when it uses an id directly as an index.
    for (const Row& r : kRows) t->textLanguages.push_back({id++, r.eng, r.vni});
    return t;
  }();
  return table;
}

// Each call creates a new object with its own manager, as nothing here looks for an earlier one.
// The fields are filled after AddComponent has returned, so code that runs inside AddComponent
// cannot count on the table or the fonts.
LanguageManager* BuildLanguageManager() {
  auto* lm = hb::Engine::Get().CreateObject("LanguageManager")->AddComponent<LanguageManager>();
  lm->file = TextTable();
  // Noto Sans carries Vietnamese's stacked diacritics; English uses the same
  // bold face the screens were drawn with, so a switch changes only the words.
  lm->EN = hb::Fonts::Plain();
  lm->ENOutline = hb::Fonts::Outlined();
  lm->VNI = hb::Fonts::Make("Noto Sans", true, false);
  // Makes a separate Font object from the outlined face, so assigning a field of the Vietnamese
  // outline font leaves the English one as it was.
  lm->VNIOutline = std::make_shared<hb::Font>(*hb::Fonts::Outlined());
  return lm;
}

// Looks a text up directly in the table and returns it as a string of its own. The setting is read
// on each call, but a string already returned does not follow a later change of language.
// Placeholders come back unfilled: id 127 gives "Close in {0}" in English.
std::string SceneText(int32_t index) {
  // The scene's language service may not be made yet while the scene is
  // built; it will take the language from the same setting.
  auto table = TextTable();
  // The test is done on signed numbers, before the cast below would turn -1 into a huge index.
  // With ids 0 to 134 in the table, 134 passes and 135 is refused.
  if (index < 0 || index >= int32_t(table->textLanguages.size())) {
    hb::Log::Error("Text id " + std::to_string(index) + " is not in the text table");
    // A bad id leaves an error in the log and an empty text on screen, and the scene goes on
    // building.
    return {};
  }
  const TextLanguage& row = table->textLanguages[size_t(index)];
  // Only a stored value of exactly 0 picks Vietnamese. Any other number means English, as does the
  // fallback of 1 used when nothing is stored.
  return hb::SettingsStore::Get().GetFloat("language", 1.0f) == 0 ? row.vni : row.eng;
}

// Ties a UI text to a text id by adding a LaguageSetter to the text's own object. It writes no
// wording itself and passes the id on without a range test. Call it once per text, because each
// call asks for a new component without looking for one already there.
void Localise(hb::Text* text, int32_t index, bool outline) {
  // A null text is skipped quietly, so callers can pass on an optional text without testing it
  // first.
  if (!text) return;
  auto* s = text->object()->AddComponent<LaguageSetter>();
  s->index = index;
  s->outline = outline;
  s->text = text;
}

// The same for a text placed in the world. Overloading on the pointer type lets callers use one
// name for both kinds, but a bare nullptr would be ambiguous.
void Localise(hb::WorldText* text, int32_t index, bool outline) {
  if (!text) return;
  auto* s = text->object()->AddComponent<LaguageSetter>();
  // Marks which of the two targets is in use: here worldText is filled and text is left alone,
  // while the UI overload does the reverse and leaves notUi at its default. The flag and the
  // pointer have to be set as a pair.
  s->notUi = true;
  s->index = index;
  s->outline = outline;
  s->worldText = text;
}

}  // namespace world
