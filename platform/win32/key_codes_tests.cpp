// The layer's headers after the whole of <windows.h>, macros and all (min,
// max, MessageBox, DELETE, ...): a Win32 source may include them in either
// order. And the layer's key codes are the system's: the list hands a key
// message's code on as it comes.
#include <windows.h>

#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Widgetset.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodes, AreTheSystemsVirtualKeys) {
    const struct {
        TKey key;
        int code;
    } keys[] = {
        {TKey::Back, VK_BACK},       {TKey::Tab, VK_TAB},         {TKey::Return, VK_RETURN},
        {TKey::Shift, VK_SHIFT},     {TKey::Control, VK_CONTROL}, {TKey::Menu, VK_MENU},
        {TKey::Escape, VK_ESCAPE},   {TKey::Space, VK_SPACE},     {TKey::PageUp, VK_PRIOR},
        {TKey::PageDown, VK_NEXT},   {TKey::End, VK_END},         {TKey::Home, VK_HOME},
        {TKey::Left, VK_LEFT},       {TKey::Up, VK_UP},           {TKey::Right, VK_RIGHT},
        {TKey::Down, VK_DOWN},       {TKey::Insert, VK_INSERT},   {TKey::Delete, VK_DELETE},
        {TKey::F1, VK_F1},           {TKey::F10, VK_F10},
    };
    for (const auto& k : keys)
        EXPECT_EQ(int(k.key), k.code);
}

} // namespace
