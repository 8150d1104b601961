#pragma once

#include <functional>
#include <memory>

class CWindowsUI_Window;
struct TradeInfoRecord;

// What the latest-trades page asks of the trade detail window it owns: built with the main
// window's toolkit window as owner, shows one trade (a copy the window keeps while it shows) and
// runs modally, torn down with the page.
class ITradeDetailView {
public:
    virtual ~ITradeDetailView() = default;
    virtual int Init(CWindowsUI_Window* owner) = 0;
    virtual int Show(const TradeInfoRecord& record) = 0;
    virtual int Uninit() = 0;
};

// Makes the page's detail window; an empty factory (or a null window) leaves the double click
// without effect.
using TradeDetailViewFactory = std::function<std::unique_ptr<ITradeDetailView>()>;
