#include "model/HttpAction.h"
#include "model/MailAction.h"
#include "model/SmsgAction.h"

// Weak stand-ins of the notify operations of the three actions, for as long as the actions' own
// definitions have not reached this branch; the real definitions override them at link time.
// Remove this file once they have.
__attribute__((weak)) int CSmsgAction::NotifyTrade(const TradeNotifyInfo&, std::wstring&) {
    return 0;
}
__attribute__((weak)) int CSmsgAction::NotifyRefund(const RefundNotifyInfo&, std::wstring&) {
    return 0;
}
__attribute__((weak)) int CMailAction::NotifyTrade(const TradeNotifyInfo&, std::wstring&) {
    return 0;
}
__attribute__((weak)) int CMailAction::NotifyRefund(const RefundNotifyInfo&, std::wstring&) {
    return 0;
}
__attribute__((weak)) int CHttpAction::NotifyTrade(const TradeNotifyInfo&, std::wstring&) {
    return 0;
}
__attribute__((weak)) int CHttpAction::NotifyRefund(const RefundNotifyInfo&, std::wstring&) {
    return 0;
}
