#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

#include <QPointer>
#include <QWidget>

class CBrowserView;
class CChartControl;

// A host window holding one embedded component (a chart or a browser).
struct CAxHostWindow {
    QPointer<QWidget> window;
};

// A host window in the parent over rect (in the parent's coordinates) with the window style
// (WS_VISIBLE shows it, WS_BORDER frames it) holding a chart; 1 with the chart interface and the
// host.
int CreateChartHost(HWND parent, RECT rect, CChartControl** chart, DWORD style, CAxHostWindow** host);
// The same with a browser that opens url (none when empty); a page's new-window request opens
// its http or https address with the desktop's handler.
int CreateWebBrowserHost(HWND parent, RECT rect, const std::wstring& url, CBrowserView** browser, DWORD style,
                         CAxHostWindow** host);
// Releases the interface, destroys the host window, deletes the host and clears both pointers; 1.
int DestroyAxHost(CAxHostWindow** host, CChartControl** chart);
int DestroyAxHost(CAxHostWindow** host, CBrowserView** browser);
