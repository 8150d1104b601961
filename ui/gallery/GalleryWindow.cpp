/*
 * Fills two demo windows from the toolkit's manager: a plain one with the standard controls, and a
 * skinned one with a chart, a web page, a QR code and a captcha. Init has to succeed before Show,
 * because it makes both windows and then runs the two build steps in turn. The controls stay
 * reachable through their windows; members keep just what later calls need, namely the windows,
 * the chart and browser hosts and the image list. Uninit takes these down in dependency order,
 * users before what they use, and also runs from the destructor.
 */
#include "ui/gallery/GalleryWindow.h"

#include "ui/AxHost.h"
#include "ui/BrowserView.h"
#include "ui/ChartControl.h"
#include "ui/ControlHelpers.h"
#include "ui/ImageVerificationCtrl.h"
#include "ui/QRCodeCtrl.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Calendar.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_ImageList.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_TreeView.h"
#include "ui/WindowsUI_Window.h"

#include <fstream>

#include <QCoreApplication>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

namespace {

// Opaque colours in ARGB order, alpha first: 0xFFFF0000 is full alpha, full red. The window
// background below is a COLORREF instead, where red is the lowest byte, so the two kinds of
// constant can't be swapped.
constexpr ARGB kLightYellow = 0xFFFFFF80;
constexpr ARGB kRed = 0xFFFF0000;

// One handler serves both windows: it ignores which window is closing and the context, and gives
// the same answer for either.
int OnGalleryClose(CWindowsUI_Window*, void*) {
    return 1;
}

} // namespace

// The manager is borrowed, not owned. Uninit destroys the windows through it, so it has to outlive
// this object.
CGalleryWindow::CGalleryWindow(CWindowsUICtrl* manager) : m_pManager(manager) {}

// Harmless after an explicit Uninit, since that leaves the window and image list pointers null.
CGalleryWindow::~CGalleryWindow() {
    Uninit();
}

// Returns 1 when both windows exist and both build steps succeed, else 0. The folder receives the
// generated page and pictures and must be writable. After a failure, whatever was already made
// stays until Uninit.
int CGalleryWindow::Init(const std::wstring& pictureFolder) {
    m_pWindow =
        m_pManager->CreateWindow(9001, L"", L"", L"控件一览 - BrisqPay 皮肤", nullptr, 0, 0, 1000, 620);
    m_pSkinned = m_pManager->CreateWindow(9100, L"MainWindow", L"GalleryMainWindow",
                                          L"皮肤窗口 - 图表、网页与二维码", nullptr, 0, 0, 1000, 560);
    // The pointer alone is not enough: a window object starts out as not created, so IsCreated is
    // asked as well.
    if (!m_pWindow || !m_pSkinned || !m_pWindow->IsCreated() || !m_pSkinned->IsCreated()) {
        return 0;
    }
    m_pWindow->SetBackColor(COLORREF(0x00FFFFFF));
    m_pWindow->SetMinimizeBox(0);
    m_pWindow->SetMaximizeBox(0);
    m_pWindow->SetFixedSize(0);
    m_pWindow->SetOnClose(OnGalleryClose, this);
    m_pSkinned->SetOnClose(OnGalleryClose, this);
    // The && stops at the first 0, so no hosts are made when the controls fail.
    return BuildControls() && BuildHosts(pictureFolder);
}

// Follows one pattern: create a control under its parent, add it to that parent, then set its look
// and content. Positions are x, y, width, height within the parent.
int CGalleryWindow::BuildControls() {
    CWindowsUICtrl* ui = m_pManager;
    CWindowsUI_Window* w = m_pWindow;
    // Counts up by one per control. The 42 numbers used here run from 9002 to 9043, clear of the
    // second window's 9100 and its controls from 9101 on; keep that gap when adding controls.
    int id = 9002;
    CWindowsUI_FontType* font16 = ui->GetFontType(L"宋体16");

    auto* title = ui->CreateLabel(w, id++, L"VistaLabel", L"交易图表统计 · 控件一览", 20, 10, 400, 30);
    w->AddControl(title);
    title->SetFont(ui->GetFontType(L"宋体24B"));
    title->SetTransparent(1);
    // Comes after SetFont so that the label is fitted to the larger font, not to the one it
    // started with.
    title->FitToText();

    auto* notice = ui->CreateLabel(w, id++, L"VistaLabel", L"监测到支付服务已经开启,请先关闭服务后操作!", 20,
                                   46, 460, 20);
    w->AddControl(notice);
    notice->SetTextColor(kRed);
    notice->SetTransparent(1);

    // Buttons of every skinned kind and a plain one.
    const wchar_t* buttonStyles[] = {L"BlueButton", L"BlueResetButton", L"BlueBeforButton",
                                     L"BlueAfterButton"};
    const wchar_t* buttonTexts[] = {L"开始统计数据", L"重置", L"上一步", L"下一步"};
    for (int i = 0; i < 4; ++i) {
        // A step of 110 with a width of 100 leaves gaps of 10: x is 20, 130, 240 and 350. The two
        // buttons after the loop continue the row at 460 and 570.
        auto* button = ui->CreateButton(w, id++, buttonStyles[i], buttonTexts[i], 20 + i * 110, 76, 100, 30);
        w->AddControl(button);
    }
    auto* disabled = ui->CreateButton(w, id++, L"BlueButton", L"已停用", 460, 76, 100, 30);
    w->AddControl(disabled);
    disabled->SetEnabled(0);
    auto* plain = ui->CreateButton(w, id++, L"", L"普通按钮", 570, 76, 100, 30);
    w->AddControl(plain);
    const wchar_t* barButtons[] = {L"MerchantMgrButton", L"ProductMgrButton", L"TradeRecordButton",
                                   L"TradeChartButton"};
    for (int i = 0; i < 4; ++i) {
        // The last button starts at 690 + 3 * 70 = 900 and ends at 964, inside the window's width
        // of 1000.
        auto* button = ui->CreateButton(w, id++, barButtons[i], L"", 690 + i * 70, 46, 64, 64);
        w->AddControl(button);
    }

    // Check boxes and option buttons.
    auto* check = ui->CreateCheckBox(w, id++, L"BlueCheckBox", L"", 20, 120, 20, 20);
    w->AddControl(check);
    check->SetCheck(1);
    auto* checkLabel = ui->CreateLabel(w, id++, L"VistaLabel", L"记住登录密码", 44, 120, 120, 20);
    w->AddControl(checkLabel);
    checkLabel->SetTransparent(1);
    auto* plainCheck = ui->CreateCheckBox(w, id++, L"", L"自动登录", 170, 118, 120, 24);
    w->AddControl(plainCheck);
    const wchar_t* options[] = {L"支付宝", L"微信", L"PayPal"};
    for (int i = 0; i < 3; ++i) {
        auto* option =
            ui->CreateOptionButton(w, id++, L"BlueOptionButton", options[i], 300 + i * 100, 118, 90, 24);
        w->AddControl(option);
        option->SetCheck(i == 0 ? 1 : 0);
    }
    const wchar_t* tabs[] = {L"基本信息", L"支付渠道", L"交易动作"};
    for (int i = 0; i < 3; ++i) {
        auto* tab =
            ui->CreateOptionButton(w, id++, L"BlueTabPageButton", tabs[i], 620 + i * 120, 116, 116, 30);
        tab->SetTabStyle(1);
        // The tabs share group 2 and the payment buttons below share group 3. The group is set
        // before SetCheck, so the button already belongs to its own row when its check state is
        // set.
        tab->SetGroup(2);
        w->AddControl(tab);
        tab->SetCheck(i == 1 ? 1 : 0);
    }
    const wchar_t* payButtons[] = {L"ZFBButton", L"WXButton", L"PPPButton"};
    for (int i = 0; i < 3; ++i) {
        auto* pay = ui->CreateOptionButton(w, id++, payButtons[i], L"", 300 + i * 126, 150, 90, 40);
        pay->SetGroup(3);
        w->AddControl(pay);
        pay->FitToText();
        pay->SetCheck(i == 1 ? 1 : 0);
    }

    // Text fields.
    auto* nameLabel = ui->CreateLabel(w, id++, L"VistaLabel", L"商户名称:", 20, 200, 80, 24);
    w->AddControl(nameLabel);
    nameLabel->SetTransparent(1);
    nameLabel->SetFont(font16);
    nameLabel->FitToText();
    auto* name =
        ui->CreateTextEdit(w, id++, L"VistaTextEdit", L"深圳市布里斯克科技有限公司", 110, 198, 230, 26);
    w->AddControl(name);
    name->SetBorder(1);
    name->SetFont(font16);
    auto* readOnly =
        ui->CreateTextEdit(w, id++, L"VistaTextEdit", L"2020-01-05 ~ 2020-03-05", 110, 230, 230, 26);
    w->AddControl(readOnly);
    readOnly->SetBorder(1);
    readOnly->SetReadOnly(1);
    readOnly->SetBackColor(kLightYellow);
    auto* password = ui->CreateTextEdit(w, id++, L"VistaTextEdit", L"secret-password", 110, 262, 230, 26);
    w->AddControl(password);
    password->SetBorder(1);
    password->SetPassword(1);
    auto* area =
        ui->CreateTextArea(w, id++, L"VistaTextArea", L"9:5:3# 支付服务已启动\r\n9:5:4# 收到新的交易通知", 20,
                           296, 320, 80, WS_VSCROLL | ES_AUTOVSCROLL);
    w->AddControl(area);
    area->SetBorder(1);

    // Lists.
    auto* combo = ui->CreateComboBox(w, id++, L"VistaComboBox", 360, 198, 200, 100);
    w->AddControl(combo);
    for (const wchar_t* item : {L"3D柱状图(CTRL键旋转)", L"2D柱状图", L"2D曲线图", L"2D圆饼图"}) {
        combo->AddItem(item, 0);
    }
    combo->SetFont(font16);
    combo->SetSelection(1);
    auto* list = ui->CreateListBox(w, id++, L"VistaListBox", 360, 232, 200, 144);
    w->AddControl(list);
    for (const wchar_t* item : {L"商品甲 · 会员月卡", L"商品乙 · 年度服务", L"商品丙 · 充值卡"}) {
        list->AddItem(item, 0);
    }
    list->SetSelection(0);

    auto* listView = ui->CreateListView(w, id++, L"VistaListView", LVS_REPORT, 580, 198, 400, 120);
    w->AddControl(listView);
    listView->SetBorder(1);
    listView->SetFullRowSelect(1);
    listView->SetGridLines(1);
    int column = 0;
    listView->InsertColumn(0, L"交易编号", 150, -1, &column);
    listView->InsertColumn(1, L"交易状态", 100, -1, &column);
    listView->InsertColumn(2, L"金额(元)", 100, -1, &column);
    const wchar_t* states[] = {L"交易成功", L"等待付款", L"取消交易"};
    for (int i = 0; i < 3; ++i) {
        // InsertItem reports the row it used, and the other two columns are filled through that
        // number instead of i. For i = 2 the row reads T20200105003 and 75.00.
        int row = 0;
        listView->InsertItem(i, L"T2020010500" + std::to_wstring(i + 1), &row, -1, i);
        listView->SetItemText(row, 1, states[i]);
        listView->SetItemText(row, 2, std::to_wstring(25 * (i + 1)) + L".00");
    }

    auto* group = ui->CreateGroupBox(w, id++, L"", L"服务信息", 20, 386, 320, 220);
    w->AddControl(group);
    // From here to the group button the parent is the group box, both in the create call and in
    // AddControl, so positions count from the box: the tree's 10, 22 lies near 30, 408 in the
    // window.
    auto* tree = ui->CreateTreeView(group, id++, L"VistaTreeView", 10, 22, 140, 130);
    group->AddControl(tree);
    tree->SetBorder(1);
    HTREEITEM merchant = nullptr;
    HTREEITEM child = nullptr;
    // A null parent makes a top-level entry. Its handle comes back in merchant and places the next
    // two entries beneath it.
    tree->InsertItem(nullptr, L"默认商户", 0, &merchant, -1, -1, 0);
    tree->InsertItem(merchant, L"支付渠道", 0, &child, -1, -1, 0);
    tree->InsertItem(merchant, L"产品列表", 0, &child, -1, -1, 0);
    // Expanding comes last because it affects just the entries that exist by then. The cast is
    // unchecked and relies on the tree view's widget being a QTreeWidget.
    static_cast<QTreeWidget*>(tree->GetHwnd())->expandAll();
    auto* progressLabel =
        ui->CreateLabel(group, id++, L"VistaLabel", L"正在启动支付服务...", 160, 26, 150, 20);
    group->AddControl(progressLabel);
    progressLabel->SetTransparent(1);
    auto* progress = ui->CreateProgress(group, id++, L"BlueProgress", 100, 60, 160, 52, 150, 14);
    group->AddControl(progress);
    auto* plainProgress = ui->CreateProgress(group, id++, L"", 100, 35, 160, 76, 150, 14);
    group->AddControl(plainProgress);
    auto* groupButton = ui->CreateButton(group, id++, L"BlueButton", L"组内按钮", 160, 100, 100, 30);
    group->AddControl(groupButton);

    auto* calendar = ui->CreateCalendar(w, id++, L"VistaCalendar", 360, 386, 260, 200);
    w->AddControl(calendar);
    calendar->SetDate(2020, 1, 5);

    auto* image = ui->CreateImage(w, id++, L"VistaImage", 1, 640, 330, 64, 64);
    w->AddControl(image);
    // Borrows the picture area of the fourth toolbar button's style. FindStyle's result is cast
    // unchecked, so the kind asked for must match the struct. Without that style the image simply
    // gets no skin area.
    if (auto* style =
            static_cast<WINDOWSUI_BUTTON_STYLE*>(m_pManager->FindStyle(L"Button", L"TradeChartButton"))) {
        image->SetSkinRect(style->NormalSkinRect);
    }
    auto* imageLabel = ui->CreateLabel(w, id++, L"VistaLabel", L"图集中的图片", 714, 352, 120, 20);
    w->AddControl(imageLabel);
    imageLabel->SetTransparent(1);

    // Made without a parent window, unlike the controls above, so it is kept in a member and
    // destroyed separately.
    m_pImages = ui->CreateImageList(id++, L"VistaImageList", 16, 16, 0, 10);
    HBITMAP strip = LoadBitmapResource(nullptr, 302);
    int first = 0;
    // A missing list or bitmap is tolerated: the list view goes without pictures and the method
    // still returns 1.
    if (m_pImages && !strip.isNull() && m_pImages->AddBitmap(strip, &first)) {
        listView->SetImageList(m_pImages, 1);
    }
    return 1;
}

// The chart is required and its failure returns 0. The browser is optional: without it the rest is
// still built, and the page-loaded flag is not set here.
int CGalleryWindow::BuildHosts(const std::wstring& pictureFolder) {
    CWindowsUICtrl* ui = m_pManager;
    CWindowsUI_Window* w = m_pSkinned;
    int id = 9101;

    // A RECT holds edges, not a size: 10, 10, 560, 300 is 550 wide and 290 high.
    if (!CreateChartHost(w->GetHwnd(), RECT{10, 10, 560, 300}, &m_pChart, WS_CHILD | WS_VISIBLE | WS_BORDER,
                         &m_pChartHost)) {
        return 0;
    }
    m_pChart->SetBorderStyle(1);
    m_pChart->SetColumnCount(2);
    // Three rows of two values, matching the column count set just before. Rows are months and
    // columns are products, so {6, 7} belongs to 2021-01.
    m_pChart->SetChartData({{3, 5}, {8, 2}, {6, 7}});
    const wchar_t* rows[] = {L"2020-11", L"2020-12", L"2021-01"};
    for (int i = 0; i < 3; ++i) {
        // Selects the row that the next label call applies to. Rows and columns count from 1,
        // hence i + 1.
        m_pChart->SetRow(i + 1);
        m_pChart->SetRowLabel(rows[i]);
    }
    m_pChart->SetColumn(1);
    m_pChart->SetColumnLabel(L"商品甲");
    m_pChart->SetColumn(2);
    m_pChart->SetColumnLabel(L"商品<乙>");
    m_pChart->SetTitleText(L"统计<商品甲,商品<乙>> 2020-11-10 ~ 2021-02-10 交易成功数量");
    m_pChart->SetShowLegend(1);
    m_pChart->SetChartType(1);

    // The browser host shows a local page.
    const std::wstring page = pictureFolder + L"/gallery.html";
    {
        // The inner block closes the stream, so the page is completely written before the browser
        // is told to open it.
        std::ofstream out(QString::fromStdWString(page).toStdString());
        out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body "
               "style=\"font-family:sans-serif\">"
               "<h3>服务公告</h3><p>支付服务已于今日升级, 新增 PayPal 渠道。</p></body></html>";
    }
    if (CreateWebBrowserHost(w->GetHwnd(), RECT{580, 10, 980, 180}, L"file://" + page, &m_pBrowser,
                             WS_CHILD | WS_VISIBLE | WS_BORDER, &m_pBrowserHost)) {
        // The success flag is ignored, so a failed load also ends the caller's wait for the page.
        // The callback holds this object's address, which is one reason Uninit removes the browser
        // first.
        m_pBrowser->SetOnLoadFinished([this](bool) { m_bPageLoaded = 1; });
    }

    // The pictures the windows generate: a pay-link QR code and a captcha.
    CQRCodeCtrl qr;
    qr.Init(10, 2, 0);
    HBITMAP bitmap;
    const std::wstring qrFile = pictureFolder + L"/paylink-qr.png";
    if (qr.CreateBitmap(
            L"http://pay.example.cn/tradepayment?MerchantID=M100001&TradeProduct=P2001&TradeName=会员月卡", 1,
            8, &bitmap)) {
        bitmap.save(QString::fromStdWString(qrFile), "PNG");
    }
    // Shown at 236 by 236, half the 472 named in its label. The picture travels through the file,
    // so saving has to come before LoadFromFile.
    auto* qrImage = ui->CreateImage(w, id++, L"VistaImage", 1, 580, 196, 236, 236);
    w->AddControl(qrImage);
    qrImage->LoadFromFile(qrFile);
    qrImage->SetBorderColor(0xFF808080);

    CImageVerificationCtrl captcha;
    captcha.Init();
    std::wstring code;
    const std::wstring captchaFile = pictureFolder + L"/VERIFYCODE.PNG";
    // Writes the picture and hands back its code. The label below prints that code, so it must be
    // built after this call.
    captcha.Generate(captchaFile, &code);
    auto* captchaImage = ui->CreateImage(w, id++, L"VistaImage", 1, 830, 196, 80, 25);
    w->AddControl(captchaImage);
    captchaImage->LoadFromFile(captchaFile);
    auto* captchaLabel = ui->CreateLabel(w, id++, L"VistaLabel", L"验证码: " + code, 830, 228, 140, 20);
    w->AddControl(captchaLabel);
    captchaLabel->SetTransparent(1);

    auto* qrLabel = ui->CreateLabel(w, id++, L"VistaLabel", L"扫码支付二维码 (472×472)", 580, 440, 240, 20);
    w->AddControl(qrLabel);
    qrLabel->SetTransparent(1);
    return 1;
}

int CGalleryWindow::Show() {
    m_pWindow->CenterOnScreen();
    // 0 shows the window without blocking. A modal show would run its own loop here and hold back
    // the second window until the first closed.
    m_pWindow->Show(0);
    m_pSkinned->Show(0);
    return 1;
}

// The order matters to the caller: the first entry is saved under the given file name, the second
// with "-skinned" added. After Uninit the list is empty.
std::vector<QWidget*> CGalleryWindow::GetTopWidgets() {
    std::vector<QWidget*> widgets;
    for (CWindowsUI_Window* window : {m_pWindow, m_pSkinned}) {
        if (window && window->GetHwnd()) {
            // Climbs from the client area to the top-level widget, which differs for a window with
            // a system frame.
            widgets.push_back(window->GetHwnd()->window());
        }
    }
    return widgets;
}

// May be called repeatedly, and after an Init that stopped halfway, because each part is tested
// before it is destroyed.
void CGalleryWindow::Uninit() {
    // Both hosts sit inside the skinned window, so they go first. Destroying the window earlier
    // would take their widgets along and leave these pointers dangling.
    if (m_pBrowserHost) {
        DestroyAxHost(&m_pBrowserHost, &m_pBrowser);
    }
    if (m_pChartHost) {
        DestroyAxHost(&m_pChartHost, &m_pChart);
    }
    if (m_pSkinned) {
        m_pManager->DestroyControl(m_pSkinned);
        m_pSkinned = nullptr;
    }
    if (m_pWindow) {
        m_pManager->DestroyControl(m_pWindow);
        m_pWindow = nullptr;
    }
    // Goes after the plain window, whose list view may still be using these pictures.
    if (m_pImages) {
        m_pManager->DestroyControl(m_pImages);
        m_pImages = nullptr;
    }
}
