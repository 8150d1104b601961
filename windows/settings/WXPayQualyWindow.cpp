/*
 * Holds the texts for a guide in 21 steps that leads a merchant from a fresh WeChat account to the
 * stored payment API key. The class adds no behaviour of its own: its constructor hands the
 * caption, the numbers and the step table to CQualyGuideWindow.
 */
#include "windows/settings/WXPayQualyWindow.h"

namespace {

const wchar_t* const kCaption = L"微信支付资质申请向导";
constexpr int kBaseId = 34700;
constexpr int kFirstPicture = 4000;

// The steps, in order; the pictures are 4000 onwards.
const wchar_t* const kSteps[CWXPayQualyWindow::kStepCount] = {
    L"请做好准备!开始跟随Brisq支付资质申请向导进行操作!",
    L"首先建议您用新手机全新申请作为您的企业微信专用账户,请扫码进行安装并注册微信账户.",
    L"打开微信公众平台首页(https://mp.weixin.qq.com),点击<立即注册>,开始注册公众号.",
    L"选择注册账号为<服务号>类型.",
    L"微信公众号<服务号>类型是具有支付功能的!",
    L"选择主题类型为企业,填入企业信息并选择通过微信进行认证,您需要每年缴纳300元的认证费用.",
    L"注册成功后进入微信公众平台,接下来需要进行实际的认证,请根据微信官方指引进行认证操作,"
    L"只有认证成功才能开启微信支付的"
    L"入口.",
    L"注册成功了,会出现微信支付的入口,如图所示.",
    L"点击微信支付入口,开始开通微信支付功能,请选择类型为:商户号,切勿选择服务商申请.",
    L"跟随向导注册微信支付的商户号,之后通过<查看申请单>申请是否成功.",
    L"如果查看申请单显示通过则说明微信支付的商户号创建成功了.",
    L"然后点击右侧开发-->基本配置,记录下公众平台的APPID:XXXXXX(重要).",
    L"接下来请用微软IE浏览器打开微信支付商户平台首页(https://"
    L"pay.weixin.qq.com)并登录,由于需要安装控件,必须使用IE浏览器.",
    L"由于您是第一次登录微信支付,所以需要先安装操作证书.点击账户中心-->操作证书-->安装操作证书,"
    L"请根据官方指引完成",
    L"点击账户中心-->商户信息,查看商户号并记录下来(重要)",
    L"点击账户中心-->API安全,下载API证书并妥善保存(重要)",
    L"点击账户中心-->API安全,设置API秘钥,设置一个API的通讯密码并记录下来(重要)",
    L"下一步要让微信公众平台授权微信支付商户处理业务,点击产品中心,APPID授权管理",
    L"重新打开<微信公众平台>,点击微信支付,点击商户号管理,这时可以看到微信支付提交的绑定请求,"
    L"点击确认以完成微信支付商户与微"
    L"信公众平台的绑定关系",
    L"回到<微信支付>接下来要开启支付相关功能模块,点击产品中心, "
    L"开通NATIVE支付,H5支付,分账(必开),在<Brisq支付>系统中才能"
    L"正常的使用.",
    L"公众平台的APPID,微信支付的商户号,微信支付API证书,微信支付API秘钥,请妥善保存,稍后在<Brisq支付>"
    L"系统中会使用到.",
};

} // namespace

// kStepCount both sizes kSteps and is passed on with it. One text too many does not compile, but
// one too few leaves a null entry at the end, as does a lost comma, which joins two neighbouring
// literals into one step.
CWXPayQualyWindow::CWXPayQualyWindow()
    : CQualyGuideWindow(kCaption, kBaseId, kFirstPicture, kSteps, kStepCount) {}
