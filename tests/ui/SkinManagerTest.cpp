/*
 * Checks how CWindowsUICtrl turns a skin document into styles, fonts and an atlas picture, and how
 * its lookups and factories behave with and without one. The shipped skin comes from the shared
 * manager that UITestSkinManager hands out, which these tests leave initialised. Hand-written
 * skins go through InitWithDocument into a manager local to the test, which is closed with Uninit
 * before its folder goes away.
 */
#include "foundation/TextHelpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/UIResources.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_FontType.h"
#include "ui/WindowsUI_Window.h"

#include <fstream>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Flattens a style's source rectangles into one list so that the bounds check can treat different
// kinds alike. A window gives 25: nine for frame and icon plus four states for each of four
// buttons. A kind without a branch here gives an empty list and passes the bounds check
// unexamined, so a new kind with rectangles needs its own branch.
std::vector<WINDOWSUI_SKINRECT> RectsOf(WINDOWSUICONTROLSTYLEHEAD* style) {
    std::vector<WINDOWSUI_SKINRECT> rects;
    auto add4 = [&](const WINDOWSUI_SKINRECT& a, const WINDOWSUI_SKINRECT& b, const WINDOWSUI_SKINRECT& c,
                    const WINDOWSUI_SKINRECT& d) {
        rects.insert(rects.end(), {a, b, c, d});
    };
    if (auto* w = dynamic_cast<WINDOWSUI_WINDOW_STYLE*>(style)) {
        rects.insert(rects.end(),
                     {w->LeftUpCornerSkinRect, w->MiddleUpCornerSkinRect, w->RightUpCornerSkinRect,
                      w->LeftDownCornerSkinRect, w->MiddleDownCornerSkinRect, w->RightDownCornerSkinRect,
                      w->LeftBorderSkinRect, w->RightBorderSkinRect, w->ICOImageSkinRect});
        for (const WINDOWSUI_BUTTONSTATES* b :
             {&w->MaxButton, &w->MinButton, &w->CloseButton, &w->ResetButton})
            add4(b->NormalSkinRect, b->ActiveSkinRect, b->PressdSkinRect, b->DisablSkinRect);
    } else if (auto* b = dynamic_cast<WINDOWSUI_BUTTON_STYLE*>(style)) {
        add4(b->NormalSkinRect, b->ActiveSkinRect, b->PressdSkinRect, b->DisablSkinRect);
    } else if (auto* c = dynamic_cast<WINDOWSUI_CHECKBOX_STYLE*>(style)) {
        add4(c->NoCheckSkinRect, c->CheckSkinRect, c->ActiveNoCheckSkinRect, c->ActiveCheckSkinRect);
    } else if (auto* o = dynamic_cast<WINDOWSUI_OPTIONBUTTON_STYLE*>(style)) {
        add4(o->NoSelectSkinRect, o->ActiveNoSelectSkinRect, o->SelectSkinRect, o->ActiveSelectSkinRect);
    } else if (auto* p = dynamic_cast<WINDOWSUI_PROGRESS_STYLE*>(style)) {
        rects.insert(rects.end(), {p->BackGroundSkinRect, p->SurfaceSkinRect});
    } else if (auto* i = dynamic_cast<WINDOWSUI_IMAGE_STYLE*>(style)) {
        rects.push_back(i->SourceRect);
    }
    return rects;
}

// Binary mode keeps the already encoded bytes as they are. The stream closes on return, so a
// reader opened afterwards sees the complete file.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The parts that come before SkinCtrl: the description and a single font, which therefore takes
// style index 0. The image name is relative and matches the atlas InitWithDocument writes beside
// the document.
const char* const kDesc =
    "<SkinDesc><SkinName>T</SkinName><SkinEdition>1</SkinEdition><SkinAuthor>A</SkinAuthor>"
    "<SkinImageFrom>File</SkinImageFrom><SkinImageFile>atlas.png</SkinImageFile></SkinDesc>"
    "<SkinFont><FontType StyleName=\"default\" FontFamily=\"宋体\" FontSize=\"12\"/></SkinFont>";

// A skin document of one's own in a folder with a small atlas; Init's result.
int InitWithDocument(CWindowsUICtrl& manager, CTempFolder& folder, const std::string& bodyUtf8) {
    // The tests' rectangles may lie outside these 64 by 64 pixels, since reading a skin does not
    // compare them with the atlas.
    QImage atlas(64, 64, QImage::Format_ARGB32);
    atlas.fill(Qt::white);
    atlas.save(QString::fromStdString((folder / "atlas.png").string()), "PNG");
    // The literals are UTF-8 while the declaration announces gb2312, so the text is converted
    // through wide characters to make the Chinese names match it.
    const std::string document =
        WideToNarrow(Utf8ToWide("<?xml version=\"1.0\" encoding=\"gb2312\" ?>" + bodyUtf8));
    WriteFile(folder / "skin.xml", document);
    // The final 0 goes with a path to a document on disk; the call that names a numbered resource
    // passes 1.
    return manager.Init(GetProgramInstance(), Utf8ToWide((folder / "skin.xml").string()), 0);
}

} // namespace

TEST(SkinManager, ShippedSkinHasItsStylesInDocumentOrderAndEveryRectangleInsideTheAtlas) {
    CWindowsUICtrl* manager = UITestSkinManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetSkinName(), L"VistaSkin");
    EXPECT_EQ(manager->GetSkinEdition(), L"1.0.0.0");
    EXPECT_EQ(manager->GetSkinAuthor(), L"ZYK");
    EXPECT_EQ(manager->GetSkinImageFrom(), L"Resource");
    EXPECT_EQ(manager->GetSkinImageFile(), L"131");
    // Fonts and controls share one list: indices 0 to 2 are the fonts, 3 to 39 the 37 control
    // styles.
    ASSERT_EQ(manager->GetStyleCount(), 40);
    ASSERT_EQ(manager->GetFontCount(), 3);
    const wchar_t* const fonts[3] = {L"default", L"宋体16", L"宋体24B"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->GetStyleAt(i)->kind, L"FontType");
        EXPECT_EQ(manager->GetStyleAt(i)->styleName, fonts[i]);
        // The font list runs parallel to the start of the style list, so index i names the same
        // font in both.
        EXPECT_EQ(manager->GetFontAt(i)->GetName(), fonts[i]);
    }
    // A kind that is missing reads as 0 from the map and fails its check. The expected counts, 14
    // + 9 + 2 + 12 single ones, add up to 37, which leaves no room for a further kind.
    std::map<std::wstring, int> kinds;
    for (int i = 3; i < 40; ++i)
        ++kinds[manager->GetStyleAt(i)->kind];
    EXPECT_EQ(kinds[L"Button"], 14);
    EXPECT_EQ(kinds[L"OptionButton"], 9);
    EXPECT_EQ(kinds[L"CheckBox"], 2);
    for (const wchar_t* kind : {L"Window", L"Calendar", L"Label", L"GroupBox", L"TextEdit", L"TextArea",
                                L"ListBox", L"ImageList", L"ListView", L"TreeView", L"Image", L"Progress"})
        EXPECT_EQ(kinds[kind], 1) << QString::fromWCharArray(kind).toStdString();
    EXPECT_EQ(manager->GetStyleAt(3)->styleName, L"MainWindow");
    EXPECT_EQ(manager->GetStyleAt(39)->styleName, L"PPPButton");

    int width = 0, height = 0;
    ASSERT_EQ(manager->GetSkinImage()->GetSize(&width, &height), 1);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1024);
    for (int i = 3; i < 40; ++i) {
        for (const WINDOWSUI_SKINRECT& r : RectsOf(manager->GetStyleAt(i))) {
            // Right and bottom edges are exclusive, so a sum of exactly 1024 still fits. An empty
            // rectangle at the origin passes as well.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= 1024 &&
                        r.y + r.height <= 1024)
                << QString::fromStdWString(manager->GetStyleAt(i)->styleName).toStdString();
        }
    }
    // The cast relies on FindStyle matching the kind as well as the name.
    auto* window = static_cast<WINDOWSUI_WINDOW_STYLE*>(manager->FindStyle(L"Window", L"MainWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->LeftUpCornerSkinRect, WINDOWSUI_SKINRECT(9, 6, 6, 26));
    EXPECT_EQ(window->MaxButton.NormalSkinRect, window->ResetButton.NormalSkinRect);
    EXPECT_EQ(window->CloseButton.DisablSkinRect, WINDOWSUI_SKINRECT());
    // The fixed badge cell a settings window shows lies inside the atlas and is drawn.
    const QImage* atlas = manager->GetSkinImage()->GetImage();
    // Looks at the pixel (898, 173), 13 in from the cell's corner on both axes. An alpha above 0
    // shows that something is painted there.
    EXPECT_GT(qAlpha(atlas->pixel(885 + 13, 160 + 13)), 0);
}

TEST(SkinManager, EveryStyleTheWindowsNameIsInTheSkinAndComboBoxesArePlain) {
    CWindowsUICtrl* manager = UITestSkinManager();
    ASSERT_NE(manager, nullptr);
    const std::pair<const wchar_t*, const wchar_t*> used[] = {
        {L"Label", L"VistaLabel"},
        {L"TextEdit", L"VistaTextEdit"},
        {L"TextArea", L"VistaTextArea"},
        {L"ListBox", L"VistaListBox"},
        {L"ListView", L"VistaListView"},
        {L"Image", L"VistaImage"},
        {L"ImageList", L"VistaImageList"},
        {L"Button", L"BlueButton"},
        {L"Button", L"BlueBeforButton"},
        {L"Button", L"BlueAfterButton"},
        {L"Button", L"BlueResetButton"},
        {L"CheckBox", L"BlueCheckBox"},
        {L"OptionButton", L"BlueOptionButton"},
        {L"Progress", L"BlueProgress"},
        {L"Button", L"TradeChartButton"},
        {L"Calendar", L"VistaCalendar"},
        {L"TreeView", L"VistaTreeView"},
        {L"OptionButton", L"BlueTabPageButton"},
    };
    for (const auto& [kind, name] : used)
        EXPECT_NE(manager->FindStyle(kind, name), nullptr) << QString::fromWCharArray(name).toStdString();
    EXPECT_EQ(manager->FindStyle(L"ComboBox", L"VistaComboBox"), nullptr);
    // An empty name finds nothing even though the skin has a Window style; controls created
    // without a style name stay plain.
    EXPECT_EQ(manager->FindStyle(L"Window", L""), nullptr);
    // The name exists, but under Label: both kind and name have to match.
    EXPECT_EQ(manager->FindStyle(L"Button", L"VistaLabel"), nullptr);
    EXPECT_EQ(manager->GetFontType(L"宋体16"), manager->GetFontAt(1));
    // Font names are compared whole, so the common beginning of the two longer names is not
    // enough.
    EXPECT_EQ(manager->GetFontType(L"宋体"), nullptr);
    // "宋体24B" names no installed family: its drawing font is the toolkit's face, bold.
    CWindowsUI_FontType* big = manager->GetFontType(L"宋体24B");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->GetGdiFont().bold());
}

TEST(SkinManager, ReadsValueFormsOfAHandWrittenSkin) {
    CTempFolder folder("uiskin");
    CWindowsUICtrl manager;
    const std::string body =
        std::string("<SkinInfo>") + kDesc +
        "<SkinCtrl>"
        "<Button StyleName=\"B\"><NormalSkinRect Left=\"689\" Top=\"213\" Right=\"756\" "
        "Bottom=\"246\">正常状态</NormalSkinRect></Button>"
        "<Button><NormalSkinRect Left=\"1\" Top=\"1\" Right=\"2\" Bottom=\"2\"/></Button>"
        "<Unknown StyleName=\"U\"/>"
        "<TextArea StyleName=\"T\" ScrollStyleName=\"S\"/>"
        "<IPAddressBox StyleName=\"I\"/>"
        "<Button StyleName=\"B\"><NormalSkinRect Left=\"x\" Top=\"-3\"/></Button>"
        "</SkinCtrl></SkinInfo>";
    ASSERT_EQ(InitWithDocument(manager, folder, body), 1);
    // The Button without a StyleName and the element of an unknown kind are passed over without
    // failing the document.
    ASSERT_EQ(manager.GetStyleCount(), 5); // the font, B, T, I, the second B
    // Two buttons are called B. The lookup returns the first, so the second can only be reached by
    // its index.
    auto* button = static_cast<WINDOWSUI_BUTTON_STYLE*>(manager.FindStyle(L"Button", L"B"));
    ASSERT_NE(button, nullptr);
    // The document gives edges and the style keeps sizes: 756 - 689 = 67 wide and 246 - 213 = 33
    // high.
    EXPECT_EQ(button->NormalSkinRect, WINDOWSUI_SKINRECT(689, 213, 67, 33));
    EXPECT_EQ(manager.GetStyleAt(2)->kind, L"TextArea");
    EXPECT_EQ(manager.GetStyleAt(3)->kind, L"IPAddressBox");
    auto* second = static_cast<WINDOWSUI_BUTTON_STYLE*>(manager.GetStyleAt(4));
    // An unreadable number and a missing attribute both count as 0, while a negative one is kept:
    // the width is 0 - 0 = 0 and the height 0 - (-3) = 3.
    EXPECT_EQ(second->NormalSkinRect, WINDOWSUI_SKINRECT(0, -3, 0, 3));
    EXPECT_EQ(manager.Init(GetProgramInstance(), L"130", 1), 0); // once only
    manager.Uninit();
}

TEST(SkinManager, BooleanAttributesReadTrueOnlyForOneOrTrue) {
    // A null value leaves the attribute out of the document altogether, which has to read as
    // false.
    const std::pair<const char*, int> cases[] = {
        {"TRUE", 1}, {"1", 1}, {"true", 1}, {"yes", 0}, {nullptr, 0}};
    for (const auto& [value, expected] : cases) {
        CTempFolder folder("uiskin");
        CWindowsUICtrl manager;
        const std::string bold = value ? std::string(" Bold=\"") + value + "\"" : std::string();
        // The description is spelled out instead of taken from kDesc because the attribute has to
        // go inside the FontType element.
        const std::string body =
            std::string(
                "<SkinInfo><SkinDesc><SkinName>T</SkinName><SkinEdition>1</SkinEdition><SkinAuthor>A"
                "</SkinAuthor><SkinImageFrom>File</SkinImageFrom><SkinImageFile>atlas.png</SkinImageFile>"
                "</SkinDesc><SkinFont><FontType StyleName=\"default\" FontFamily=\"宋体\" FontSize=\"12\"") +
            bold + "/></SkinFont><SkinCtrl/></SkinInfo>";
        ASSERT_EQ(InitWithDocument(manager, folder, body), 1);
        // The only font comes ahead of any control style, so index 0 is a font style and the cast
        // holds.
        auto* font = static_cast<WINDOWSUI_FONTTYPE_STYLE*>(manager.GetStyleAt(0));
        EXPECT_EQ(font->bold, expected) << (value ? value : "(missing)");
        manager.Uninit();
    }
}

TEST(SkinManager, RefusesADocumentWithoutItsRootOrParts) {
    // In order: a wrong root element, no SkinCtrl, no SkinDesc, and a SkinDesc that holds nothing
    // but the name.
    const std::string bodies[] = {
        std::string("<Skin>") + kDesc + "<SkinCtrl/></Skin>",
        std::string("<SkinInfo>") + kDesc + "</SkinInfo>",
        "<SkinInfo><SkinFont/><SkinCtrl/></SkinInfo>",
        "<SkinInfo><SkinDesc><SkinName>T</SkinName></SkinDesc><SkinFont/><SkinCtrl/></SkinInfo>",
    };
    for (const std::string& body : bodies) {
        CTempFolder folder("uiskin");
        CWindowsUICtrl manager;
        EXPECT_EQ(InitWithDocument(manager, folder, body), 0) << body;
        // A refused document leaves the manager uninitialised, so its factories answer null.
        // Uninit is still called afterwards and has to cope with that state.
        EXPECT_EQ(manager.CreateWindow(1, L"", L"", L"x", nullptr, 0, 0, 100, 100), nullptr);
        manager.Uninit();
    }
}

TEST(SkinManager, FactoriesAndDestroyNeedAnInitialisedManager) {
    CWindowsUICtrl manager;
    // Made without a manager, so the test owns it. The 0 from DestroyControl means ownership did
    // not pass, and the test deletes the window itself.
    auto* orphan = new CWindowsUI_Window();
    EXPECT_EQ(manager.DestroyControl(orphan), 0);
    delete orphan; // still alive: DestroyControl did nothing
    EXPECT_EQ(manager.CreateWindow(1, L"", L"", L"x", nullptr, 0, 0, 100, 100), nullptr);

    CWindowsUICtrl* shipped = UITestSkinManager();
    ASSERT_NE(shipped, nullptr);
    // On an initialised manager, destroying null counts as success, unlike the 0 an uninitialised
    // one gives even for a real window.
    EXPECT_EQ(shipped->DestroyControl(nullptr), 1);
    // An empty style name is no error: the window has no style record but still reports its kind
    // and falls back to the skin's "default" font.
    CWindowsUI_Window* plain = shipped->CreateWindow(1, L"", L"", L"窗口", nullptr, 0, 0, 300, 200);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetStyleName(), L"");
    EXPECT_EQ(plain->GetWindowStyle(), nullptr);
    EXPECT_EQ(plain->GetKind(), L"Window");
    EXPECT_EQ(plain->GetFont(), shipped->GetFontType(L"default"));
    EXPECT_EQ(shipped->DestroyControl(plain), 1);
}
