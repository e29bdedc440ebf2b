/*
 * Runs the shop screen, one frame per call. A command window chooses BUY in the current category
 * or SELL, and each choice opens a four-row list. The buy list is rebuilt every frame from the
 * category's rows and the identified counts, so a purchase or sale shows in the list from the next
 * frame on. Buying lowers the item's stock and takes the full price, while selling pays half the
 * price and raises the stock.
 */
#include "game/world/shop.h"

#include <cstdint>

#include "game/frame/game_input.h"
#include "game/frame/hud.h"
#include "game/frame/sound_lists.h"
#include "game/frame/text_overlay.h"
#include "game/world/effect_numbers.h"
#include "game/world/inventory.h"
#include "game/world/shop_categories.h"
#include "game/world/world_services.h"

namespace {

// Selling is how an unknown item gets its name: the shop knows it from then on.
constexpr const char *kSellHelp =
    "ヴェダズの　もちものを　うります。\nうった　しなは　なまえが　わかり、たなに　ならぶ。";

// A category outside the table's range falls back to the first one, so callers need no check of
// their own.
const ShopCategory &CurrentCategory(const Shop &shop)
{
    int c = shop.category;
    return kShopCategories[c >= 0 && c < kShopCategoryCount ? c : 0];
}

void RebuildBuyList(Shop &shop)
{
    const Inventory &inv = *shop.inventory;
    const ShopCategory &cat = CurrentCategory(shop);
    shop.buyList.fill(0);
    shop.entryCount = 0;
    shop.availableCount = 0;
    // Each category row holds item + 2, and any value of 2 or less ends the list; row value 7
    // stands for item 5. Rows whose item has an identified count under 2 stay 0 in buyList but
    // still count toward entryCount, so they keep their place and are drawn as sold out.
    for (int i = 0; i < kShopListLength && cat.rows[i] > 2; i++) {
        const int item = cat.rows[i] - 2;
        if (ItemIdentifiedCount(inv, item) >= 2) {
            shop.buyList[(size_t)i] = item;
            shop.availableCount++;
        }
        shop.entryCount++;
    }
}

// Stock grows with every piece sold back; it stops at the counter's end instead of wrapping.
int32_t AddToStock(int32_t stock, int32_t pieces)
{
    // The sum is taken in 64 bits, so stock INT32_MAX - 1 plus 5 gives INT32_MAX.
    const int64_t v = (int64_t)stock + pieces;
    return v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

void Buy(Shop &shop)
{
    Inventory &inv = *shop.inventory;
    const int item = shop.buyList[(size_t)(shop.top + shop.row)];
    const ItemKind *row = GetItemKind(item);
    // AddCarriedItem is tried last, so nothing is added when the row is empty or the money is
    // short, and money is taken only after the item has been added.
    if (item == 0 || !row || inv.money < row->price || AddCarriedItem(item, inv) < 0) {
        PlayEffectSound(SFX_REFUSED);
        return;
    }
    PlayEffectSound(SFX_SOLD);
    int &stock = inv.stock[(size_t)item];
    // Stock never drops below 1: a stock of 3 becomes 2, and a stock of 1 or 0 becomes 1.
    stock = stock - 1 < 1 ? 1 : stock - 1;
    inv.money -= row->price;
}

void Sell(Shop &shop)
{
    Inventory &inv = *shop.inventory;
    const int slot = shop.top + shop.row;
    const int item = inv.ids[(size_t)slot];
    const ItemKind *row = GetItemKind(item);
    if (item == 0) return;
    // When the item has no kind row, this reference points at entry 0, and the branches below
    // leave it untouched.
    int32_t &stock = inv.stock[(size_t)(row ? item : 0)];
    int32_t &count = inv.counts[(size_t)slot];
    if (row && IsSellableToShop(item)) {
        PlayEffectSound(SFX_SOLD);
        AddMoney(inv, row->price / 2);
        // The first sale turns stock 0 into 2, and each later sale adds one. A slot that counts
        // extra pieces loses one piece, while a slot holding a single piece is emptied.
        stock = stock == 0 ? 2 : AddToStock(stock, 1);
        if (count != 0) count--;
        else RemoveCarriedItem(slot, inv);
        return;
    }
    // The whole slot goes to the shop without payment.
    PlayEffectSound(SFX_GIVEN_AWAY);
    if (row) {
        // Counts hold the pieces beyond the first, so a slot of count 2 turns stock 0 into 3, or
        // stock 5 into 7.
        if (count > 0) stock = stock == 0 ? count + 1 : AddToStock(stock, count);
        else stock = stock == 0 ? 2 : AddToStock(stock, 1);
    }
    RemoveCarriedItem(slot, inv);
}

void DrawListFrame(Shop &shop, const char *title)
{
    TextOverlay &o = *shop.overlay;
    DrawMenuWindow(shop.window, 0, 0, 320, 240);
    DrawMenuWindow(shop.window, 22, 102, 186, 154);
    DrawMenuWindow(shop.window, 5, 200, 315, 235);
    o.AddText(30, 92, title);
    o.AddText(114, 92, "\\");
    o.AddNumber(166, 92, shop.inventory->money);
}

bool Known(const Inventory &inventory, int item) { return ItemIdentifiedCount(inventory, item) >= 1; }

} // namespace

bool IsSellableToShop(int item)
{
    for (const ShopCategory &c : kShopCategories)
        for (int i = 0; i < kShopListLength && c.rows[i] > 2; i++)
            if (c.rows[i] - 2 == item) return true;
    return false;
}

void DrawShopBuyList(Shop &shop)
{
    const Inventory &inv = *shop.inventory;
    TextOverlay &o = *shop.overlay;
    DrawListFrame(shop, "BUY");
    o.AddText(30, 82, CurrentCategory(shop).name);
    o.AddNumber(111, 82, shop.availableCount);
    o.AddText(120, 82, "/");
    o.AddNumber(134, 82, shop.entryCount);
    o.AddText(142, 82, "ｼﾕﾙｲ");
    const int selected = shop.buyList[(size_t)(shop.top + shop.row)];
    if (selected != 0) {
        // Shows the identified count less one, so a listed item, which needs 2 or more, shows 1 or
        // more.
        o.AddNumber(84, 92, ItemIdentifiedCount(inv, selected) - 1);
        o.AddText(94, 92, "ｺ");
    }
    for (int i = 0; i < 4; i++) {
        const int item = shop.buyList[(size_t)(shop.top + i)];
        shop.visible[(size_t)i] = item;
        const ItemKind *row = GetItemKind(item);
        if (item == 0 || !row) {
            o.AddText(30, 110 + 10 * i, "--SOLDOUT--");
            continue;
        }
        o.AddText(30, 110 + 10 * i, row->name);
        o.AddNumber(156, 110 + 10 * i, row->price);
    }
    DrawMenuCursor(shop.window, 10, 107 + 10 * shop.row);
    const ItemKind *row = GetItemKind(selected);
    o.AddSjisText(13, 204, selected != 0 && row ? row->description : "売り切れ");
    DrawScrollMarkers(shop.window, shop.top > 0, shop.entryCount != shop.top + 4);
}

void DrawShopSellList(Shop &shop)
{
    const Inventory &inv = *shop.inventory;
    TextOverlay &o = *shop.overlay;
    DrawListFrame(shop, "SELL");
    const int slot = shop.top + shop.row;
    if (inv.ids[(size_t)slot] != 0) {
        // Counts hold the pieces beyond the first, so a count of 0 shows as 1.
        o.AddNumber(84, 92, inv.counts[(size_t)slot] + 1);
        o.AddText(94, 92, "ｺ");
    }
    for (int i = 0; i < 4; i++) {
        const int item = inv.ids[(size_t)(shop.top + i)];
        shop.visible[(size_t)i] = item;
        const ItemKind *row = GetItemKind(item);
        if (item == 0 || !row) continue;
        const int y = 110 + 10 * i;
        // An item with an identified count under 1 shows its unidentified name. An item in no
        // category shows a no-sale label instead of half its price.
        o.AddText(30, y, Known(inv, item) ? row->name : row->unidentifiedName);
        if (IsSellableToShop(item)) o.AddNumber(156, y, row->price / 2);
        else o.AddText(132, y, "ﾋﾊﾞｲ");
    }
    DrawMenuCursor(shop.window, 10, 107 + 10 * shop.row);
    const int item = inv.ids[(size_t)slot];
    const ItemKind *row = GetItemKind(item);
    if (item != 0 && row) o.AddSjisText(13, 204, Known(inv, item) ? row->description : "＊未鑑定＊");
    DrawScrollMarkers(shop.window, shop.top > 0, shop.top < shop.sellTopLimit);
}

void DrawShopCommandWindow(Shop &shop)
{
    TextOverlay &o = *shop.overlay;
    o.AddSjisText(267, 150, "コマンド？");
    DrawMenuWindow(shop.window, 245, 112, 315, 148);
    o.AddText(253, 126, CurrentCategory(shop).key);
    o.AddText(253, 136, "SELL");
    DrawMenuCursor(shop.window, 234, 124 + 10 * shop.row);
    // A null message box skips the help text. Row 0 shows the category's help, and row 1 shows the
    // selling help.
    if (shop.messageBox) ShowMessageAndWait(*shop.messageBox, shop.row == 0 ? CurrentCategory(shop).help : kSellHelp);
}

int RunShopScreen(Shop &shop)
{
    // Returns -1 at once when the inventory or overlay link is missing. Otherwise it returns 1
    // every frame until the player leaves from the command window.
    if (!shop.inventory || !shop.overlay) return -1;
    if (shop.category < 0 || shop.category >= kShopCategoryCount) shop.category = 0;
    RebuildBuyList(shop);
    PlayMenuButtonSound();
    const GameInput &in = GetGameInput();
    switch (shop.mode) {
    case SHOP_BUY:
        if (in.Pressed(BUTTON_SHOT)) {
            Buy(shop);
        } else if (in.Pressed(BUTTON_JUMP)) {
            shop.mode = SHOP_COMMAND;
            shop.row = 0;
            shop.top = 0;
        } else {
            ScrollMenuList(shop.row, shop.top, shop.entryCount - 4);
        }
        DrawShopBuyList(shop);
        return 1;
    case SHOP_SELL:
        // Top is clamped before any input is handled, so a lowered sellTopLimit never leaves the
        // window past the end.
        if (shop.top > shop.sellTopLimit) shop.top = shop.sellTopLimit;
        if (in.Pressed(BUTTON_SHOT)) {
            Sell(shop);
        } else if (in.Pressed(BUTTON_JUMP)) {
            shop.mode = SHOP_COMMAND;
            shop.row = 0;
            shop.top = 0;
        } else {
            ScrollMenuList(shop.row, shop.top, shop.sellTopLimit);
        }
        DrawShopSellList(shop);
        return 1;
    default:
        // Any mode other than buy or sell is handled as the command window.
        shop.mode = SHOP_COMMAND;
        if (in.Pressed(BUTTON_SHOT)) {
            shop.mode = shop.row == 0 ? SHOP_BUY : SHOP_SELL;
            shop.row = 0;
        } else if (in.Pressed(BUTTON_JUMP)) {
            shop.row = 0;
            // Leaving resets the row and the category, so the next visit opens on the first
            // category with BUY selected.
            shop.category = 0;
            return -1;
        } else if (in.Pressed(BUTTON_UP)) {
            if (shop.row > 0) shop.row--;
        } else if (in.Pressed(BUTTON_DOWN)) {
            if (shop.row < 1) shop.row++;
        } else if (in.Pressed(BUTTON_LEFT)) {
            // LEFT and RIGHT wrap around, so LEFT from the first category goes to the last one.
            if (--shop.category < 0) shop.category = kShopCategoryCount - 1;
        } else if (in.Pressed(BUTTON_RIGHT)) {
            if (++shop.category >= kShopCategoryCount) shop.category = 0;
        }
        DrawShopCommandWindow(shop);
        return 1;
    }
}
