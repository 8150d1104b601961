/*
 * Holds the caption, the base id, the first picture number and the step texts of the Alipay guide,
 * and hands them to CQualyGuideWindow in the constructor.
 */
#include "windows/settings/ALPayQualyWindow.h"

namespace {

const wchar_t* const kCaption = L"支付宝支付资质申请向导";
constexpr int kBaseId = 34800;
constexpr int kFirstPicture = 3000;

// The steps, in order; the pictures are 3000 onwards.
const wchar_t* const kSteps[CALPayQualyWindow::kStepCount] = {
    L"请做好准备!开始跟随Brisq支付资质申请向导进行操作!",
    L"首先建议您用新手机全新申请作为您的企业支付宝专用账户,请扫码进行安装并注册支付宝账户.",
    L"然后在电脑上打开支付宝首页(https://www.alipay.com)进行注册并登录.",
    L"选择注册企业类型支付宝账户,如果您是个人请下载使用Brisq支付个人版.",
    L"填写您的企业相关信息,并进行企业实名认证.",
    L"根据规范流程进行企业认证,这里可以选择企业对公账户验证.",
    L"通过银行对公账户转账.",
    L"转账成功后,需要等待支付宝企业账户认证完成.这需要一些时间.",
    L"接下来需要开通蚂蚁金服企业商户账户,请访问支付宝开放平台首页(https://open.alipay.com)并登录.",
    L"请选择入驻身份为自研开发者,<Brisq支付>已开发了整套完善的支付系统,已经为您准备就绪!",
    L"然后点击<开发中心>--<网页&移动应用开发>,准备配置支付通道参数.",
    L"继续点击<支付接入>,现在需要为您的企业创建一个应用.",
    L"创建一个支付的应用,在这里为自己的支付应用取一个名字.",
    L"应用创建成功后可以看到自己的应用APPID了,请把左上角的APPID记录下来(重要)",
    L"接下来为这个支付应用添加接入功能,请先点击<添加功能>,选中<单笔转账到支付宝账户>,<获取会员信息><"
    L"手机网站支付><电脑网站"
    L"支付>这几个功能并确定",
    L"然后我们需要设置应用的公钥,在<开发设置>找到<设置应用公钥>.",
    L"点击设置应用公钥,然后填入您在Brisq支付系统中对应商户的公钥,商户公钥可通过<商户管理>界面中导出获得("
    L"重要)",
    L"请注意应用公钥的格式:导出的公钥文件头部与尾部的标记行不要填入,只填入两者之间的公钥数据.",
    L"然后点击<查看支付宝公钥>并将支付宝公钥下载保存(重要)",
    L"最后点击提交审核,蚂蚁金服平台会对此应用进行审核,请耐心等待",
    L"通过审核后还需要对各个支付功能进行签约,请对<电脑网站支付(必开)><单笔转账到支付宝账户(必开)>"
    L"进行签约操作.(辛苦了,最"
    L"后一步了)",
    L"恭喜您,您已完成所有支付宝支付资质申请工作.支付宝应用APPID,支付宝公钥,请妥善保存,稍后会在<Brisq支付>"
    L"系统中配置使用",
};

} // namespace

// kSteps is sized by kStepCount, so a surplus text fails to compile while a missing one leaves a
// null pointer at the end. Some steps are split into adjacent literals that the compiler joins; a
// comma forgotten between two steps would join those as well and shorten the list by one.
CALPayQualyWindow::CALPayQualyWindow()
    : CQualyGuideWindow(kCaption, kBaseId, kFirstPicture, kSteps, kStepCount) {}
