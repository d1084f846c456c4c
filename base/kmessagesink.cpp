#include "base/kmessagesink.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <vector>

namespace {

// Messages of the job and the machine that carry no values; lookups go by the whole text.
[[maybe_unused]] const char* const kWhole[] = {
    QT_TRANSLATE_NOOP("Messages", "参数保存成功"),
    QT_TRANSLATE_NOOP("Messages", "自动振镜校正参数保存成功"),
    QT_TRANSLATE_NOOP("Messages", "开始启动加工线程..."),
    QT_TRANSLATE_NOOP("Messages", "启动 DrillOneEntThread::run()"),
    QT_TRANSLATE_NOOP("Messages", "模式一 振镜加工"),
    QT_TRANSLATE_NOOP("Messages", "普通加工"),
    QT_TRANSLATE_NOOP("Messages", "平台到位，允许加工"),
    QT_TRANSLATE_NOOP("Messages", "等待加工结束..."),
    QT_TRANSLATE_NOOP("Messages", "钻孔结束"),
    QT_TRANSLATE_NOOP("Messages", "执行振镜回零"),
    QT_TRANSLATE_NOOP("Messages", "清理加工线程"),
    QT_TRANSLATE_NOOP("Messages", "停止轴动作"),
    QT_TRANSLATE_NOOP("Messages", "未启用双驱"),
    // The marking job.
    QT_TRANSLATE_NOOP("Messages", "流水线加工..."),
    QT_TRANSLATE_NOOP("Messages", "振镜模式加工中..."),
    QT_TRANSLATE_NOOP("Messages", "电机-振镜模式加工中..."),
    QT_TRANSLATE_NOOP("Messages", "加工结束，正在回到下料位"),
    QT_TRANSLATE_NOOP("Messages", "下料位已到达"),
    QT_TRANSLATE_NOOP("Messages", "XYZ正在移动到指定位置"),
    QT_TRANSLATE_NOOP("Messages", "XYZ已到达到指定位置"),
    QT_TRANSLATE_NOOP("Messages", "加工开启吹气"),
    QT_TRANSLATE_NOOP("Messages", "加工开始吹气"),
    QT_TRANSLATE_NOOP("Messages", "加工结束后停止吹气"),
    QT_TRANSLATE_NOOP("Messages", "XYZ移动到起始点"),
    QT_TRANSLATE_NOOP("Messages", "处理图形..."),
    QT_TRANSLATE_NOOP("Messages", "处理图形结束..."),
    QT_TRANSLATE_NOOP("Messages", "加工完成!"),
    QT_TRANSLATE_NOOP("Messages", "轴已全部到位退出"),
    QT_TRANSLATE_NOOP("Messages", "停止加工退出,轴未全部就位"),
    QT_TRANSLATE_NOOP("Messages", "振镜数据发送失败"),
    QT_TRANSLATE_NOOP("Messages", "没有加工对象"),
    QT_TRANSLATE_NOOP("Messages", "运动程序下载失败!"),
    QT_TRANSLATE_NOOP("Messages", "mark点数量不对，请重新设置!"),
    // The cards at start-up.
    QT_TRANSLATE_NOOP("Messages", "成功"),
    QT_TRANSLATE_NOOP("Messages", "失败"),
    // The machine buttons: homing, jog, zero point.
    QT_TRANSLATE_NOOP("Messages", "负极限检测结束"),
    QT_TRANSLATE_NOOP("Messages", "开始回零"),
    QT_TRANSLATE_NOOP("Messages", "停止回零"),
    QT_TRANSLATE_NOOP("Messages", "全部轴回零完成!"),
    QT_TRANSLATE_NOOP("Messages", "正在回零, 不再启动"),
    QT_TRANSLATE_NOOP("Messages", "当前已在机械零位状态"),
    QT_TRANSLATE_NOOP("Messages", "启用双驱"),
    QT_TRANSLATE_NOOP("Messages", "移动到所选图形中心"),
    QT_TRANSLATE_NOOP("Messages", "移动所选图形到平台位置"),
    QT_TRANSLATE_NOOP("Messages", "设置零点"),
    QT_TRANSLATE_NOOP("Messages", "当前平台是 1"),
    QT_TRANSLATE_NOOP("Messages", "当前平台是2"),
    QT_TRANSLATE_NOOP("Messages", "轴号选择错误!"),
    // The windows' own reports.
    QT_TRANSLATE_NOOP("Messages", "试刻..."),
    QT_TRANSLATE_NOOP("Messages", "停止..."),
    QT_TRANSLATE_NOOP("Messages", "准备重连相机"),
    QT_TRANSLATE_NOOP("Messages", "重连成功!"),
    QT_TRANSLATE_NOOP("Messages", "重连失败!"),
    QT_TRANSLATE_NOOP("Messages", "参数验证通过"),
    QT_TRANSLATE_NOOP("Messages", "密码错误"),
    QT_TRANSLATE_NOOP("Messages", "阵列加工参数保存完成"),
    QT_TRANSLATE_NOOP("Messages", "需重启生效"),
    QT_TRANSLATE_NOOP("Messages", "保存失败"),
    // The other value-free messages the program issues, as they are issued.
    QT_TRANSLATE_NOOP("Messages", " 显示错误或日志记录"),
    QT_TRANSLATE_NOOP("Messages", "1  非填充图形等待缓冲区执行结束"),
    QT_TRANSLATE_NOOP("Messages", "2个mark点，可确定平移旋转"),
    QT_TRANSLATE_NOOP("Messages", "3.Trace读码_vb_bc_qc:无效的JSON响应数据"),
    QT_TRANSLATE_NOOP("Messages", "3.Trace读码_vb_bc_qc回复为空"),
    QT_TRANSLATE_NOOP("Messages", "4个mark点，可确定平移旋转（四个顶点）"),
    QT_TRANSLATE_NOOP("Messages", "5、Trace卡站接口:无效的JSON响应数据"),
    QT_TRANSLATE_NOOP("Messages", "5、Trace卡站接口:无效的after响应数据"),
    QT_TRANSLATE_NOOP("Messages", "5、卡站接口回复为空"),
    QT_TRANSLATE_NOOP("Messages", "8个mark点，可确定平移旋转（一条边2个mark点）"),
    QT_TRANSLATE_NOOP("Messages", "MR_TraceCheck 数据格式不是1个不正确"),
    QT_TRANSLATE_NOOP("Messages", "Mark点未全部识别, 不应用结果"),
    QT_TRANSLATE_NOOP("Messages", "PLC 连接异常!"),
    QT_TRANSLATE_NOOP("Messages", "PLCTcpSocket 服务器有反应"),
    QT_TRANSLATE_NOOP("Messages", "PLC请求停止, 停止加工"),
    QT_TRANSLATE_NOOP("Messages", "QCW150 连接成功 "),
    QT_TRANSLATE_NOOP("Messages", "Trace数据保存成功"),
    QT_TRANSLATE_NOOP("Messages", "Z1开始抬升"),
    QT_TRANSLATE_NOOP("Messages", "Z3开始抬升"),
    QT_TRANSLATE_NOOP("Messages", "Z轴回起始点"),
    QT_TRANSLATE_NOOP("Messages", "Z轴开始等待缓冲区是否结束"),
    QT_TRANSLATE_NOOP("Messages", "Z轴未到清晰位置, 停止抓靶"),
    QT_TRANSLATE_NOOP("Messages", "Z轴跟随线程运行中"),
    QT_TRANSLATE_NOOP("Messages", "[ERROR]GMBUF FULL: 缓冲区长时间未下降"),
    QT_TRANSLATE_NOOP("Messages", "mark偏移识别失败"),
    QT_TRANSLATE_NOOP("Messages", "mark点不存在!"),
    QT_TRANSLATE_NOOP("Messages", "mark点数量过少，无法识别"),
    QT_TRANSLATE_NOOP("Messages", "seekTargetPlat1 f返回 false"),
    QT_TRANSLATE_NOOP("Messages", "sendGmCnc 缓冲区未执行完"),
    QT_TRANSLATE_NOOP("Messages", "setDstPolygonInfo 中平台无效"),
    QT_TRANSLATE_NOOP("Messages", "setQTransform 中平台无效"),
    QT_TRANSLATE_NOOP("Messages", "users.init 不完整，改为输入初始密码"),
    QT_TRANSLATE_NOOP("Messages", "workOffset.ini 保存失败"),
    QT_TRANSLATE_NOOP("Messages", "一个mark点，仅计算平移值"),
    QT_TRANSLATE_NOOP("Messages", "不上传"),
    QT_TRANSLATE_NOOP("Messages", "不出光计算当前列表"),
    QT_TRANSLATE_NOOP("Messages", "不回零...."),
    QT_TRANSLATE_NOOP("Messages", "不能全为空格"),
    QT_TRANSLATE_NOOP("Messages", "专门检测线程启动"),
    QT_TRANSLATE_NOOP("Messages", "两个缓冲区同时执行end"),
    QT_TRANSLATE_NOOP("Messages", "主动停止加工线程...判断结束"),
    QT_TRANSLATE_NOOP("Messages", "主动停止加工线程111"),
    QT_TRANSLATE_NOOP("Messages", "九点测试..."),
    QT_TRANSLATE_NOOP("Messages", "仍不启用PLC"),
    QT_TRANSLATE_NOOP("Messages", "仿射变换估计失败"),
    QT_TRANSLATE_NOOP("Messages", "保存失败!"),
    QT_TRANSLATE_NOOP("Messages", "保存成功!"),
    QT_TRANSLATE_NOOP("Messages", "保存的mark点模板信息:"),
    QT_TRANSLATE_NOOP("Messages", "停止"),
    QT_TRANSLATE_NOOP("Messages", "停止信号 结束"),
    QT_TRANSLATE_NOOP("Messages", "停止飞行线程，停止规划..."),
    QT_TRANSLATE_NOOP("Messages", "像素比计算失败: 移动距离为0"),
    QT_TRANSLATE_NOOP("Messages", "关闭4个缓冲区"),
    QT_TRANSLATE_NOOP("Messages", "关闭缓冲区1"),
    QT_TRANSLATE_NOOP("Messages", "关闭缓冲区2"),
    QT_TRANSLATE_NOOP("Messages", "其他流程"),
    QT_TRANSLATE_NOOP("Messages", "准备清洁流程"),
    QT_TRANSLATE_NOOP("Messages", "分析是否加工 平台 有误"),
    QT_TRANSLATE_NOOP("Messages", "创建ini数据"),
    QT_TRANSLATE_NOOP("Messages", "初始化ImagingCamera驱动库失败！"),
    QT_TRANSLATE_NOOP("Messages", "加工"),
    QT_TRANSLATE_NOOP("Messages", "加工进行中, 不能再次启动"),
    QT_TRANSLATE_NOOP("Messages", "加载MVCameraControl.dll失败"),
    QT_TRANSLATE_NOOP("Messages", "动态Z轴测试启动加工"),
    QT_TRANSLATE_NOOP("Messages", "半沉孔情况"),
    QT_TRANSLATE_NOOP("Messages", "卡1上传数据为空"),
    QT_TRANSLATE_NOOP("Messages", "取走料片，等待重新抓靶"),
    QT_TRANSLATE_NOOP("Messages", "向csv添加数据"),
    QT_TRANSLATE_NOOP("Messages", "启动二维飞行失败！"),
    QT_TRANSLATE_NOOP("Messages", "启动回零"),
    QT_TRANSLATE_NOOP("Messages", "启动振镜校正"),
    QT_TRANSLATE_NOOP("Messages", "启动线程成功"),
    QT_TRANSLATE_NOOP("Messages", "启动飞行加工"),
    QT_TRANSLATE_NOOP("Messages", "四个工位抓靶完成!"),
    QT_TRANSLATE_NOOP("Messages", "四边交点计算失败"),
    QT_TRANSLATE_NOOP("Messages", "回型填充加工"),
    QT_TRANSLATE_NOOP("Messages", "回型填充加工 模式一"),
    QT_TRANSLATE_NOOP("Messages", "图标主题 breeze 不可用"),
    QT_TRANSLATE_NOOP("Messages", "图片没有可加工的像素"),
    QT_TRANSLATE_NOOP("Messages", "填充加工"),
    QT_TRANSLATE_NOOP("Messages", "外部视觉标定结束"),
    QT_TRANSLATE_NOOP("Messages", "外部视觉连接异常,重新连接..."),
    QT_TRANSLATE_NOOP("Messages", "外部视觉通讯失败"),
    QT_TRANSLATE_NOOP("Messages", "字体加载失败"),
    QT_TRANSLATE_NOOP("Messages", "完成"),
    QT_TRANSLATE_NOOP("Messages", "定位点共线，无法计算变换"),
    QT_TRANSLATE_NOOP("Messages", "已到下料位"),
    QT_TRANSLATE_NOOP("Messages", "已到清洁位位"),
    QT_TRANSLATE_NOOP("Messages", "已到清洁起点位"),
    QT_TRANSLATE_NOOP("Messages", "已到达下料位"),
    QT_TRANSLATE_NOOP("Messages", "平台XY移动失败"),
    QT_TRANSLATE_NOOP("Messages", "平台二终止抓靶"),
    QT_TRANSLATE_NOOP("Messages", "开启下料流程"),
    QT_TRANSLATE_NOOP("Messages", "开始启动加工Z轴"),
    QT_TRANSLATE_NOOP("Messages", "开始平台二抓靶"),
    QT_TRANSLATE_NOOP("Messages", "开始执行mark自动测试"),
    QT_TRANSLATE_NOOP("Messages", "开始抽废料流程"),
    QT_TRANSLATE_NOOP("Messages", "开始试刻..."),
    QT_TRANSLATE_NOOP("Messages", "异常停止,重新启用PLC"),
    QT_TRANSLATE_NOOP("Messages", "当前模式: 大圆模式"),
    QT_TRANSLATE_NOOP("Messages", "当前模式: 小圆模式"),
    QT_TRANSLATE_NOOP("Messages", "当前环类填充模式"),
    QT_TRANSLATE_NOOP("Messages", "急停中"),
    QT_TRANSLATE_NOOP("Messages", "打开code.csv失败"),
    QT_TRANSLATE_NOOP("Messages", "打开振镜缓冲区"),
    QT_TRANSLATE_NOOP("Messages", "打开缓冲区1"),
    QT_TRANSLATE_NOOP("Messages", "执行写入参数:"),
    QT_TRANSLATE_NOOP("Messages", "执行四个缓冲区"),
    QT_TRANSLATE_NOOP("Messages", "执行振镜回中心点"),
    QT_TRANSLATE_NOOP("Messages", "执行校正结束"),
    QT_TRANSLATE_NOOP("Messages", "抓靶"),
    QT_TRANSLATE_NOOP("Messages", "抓靶成功"),
    QT_TRANSLATE_NOOP("Messages", "抽废料动作结束"),
    QT_TRANSLATE_NOOP("Messages", "振镜坐标系方向测试"),
    QT_TRANSLATE_NOOP("Messages", "振镜方向测试结束"),
    QT_TRANSLATE_NOOP("Messages", "振镜校正移动失败,板卡未连接"),
    QT_TRANSLATE_NOOP("Messages", "振镜画圆2222"),
    QT_TRANSLATE_NOOP("Messages", "接收平台二抓靶动作"),
    QT_TRANSLATE_NOOP("Messages", "接收数据超时"),
    QT_TRANSLATE_NOOP("Messages", "数据应用完成"),
    QT_TRANSLATE_NOOP("Messages", "数据规划失败,请检查参数"),
    QT_TRANSLATE_NOOP("Messages", "方向测试失败,板卡未连接。"),
    QT_TRANSLATE_NOOP("Messages", "方向测试失败,退出等待。"),
    QT_TRANSLATE_NOOP("Messages", "无mark点,无法计算"),
    QT_TRANSLATE_NOOP("Messages", "无效数据"),
    QT_TRANSLATE_NOOP("Messages", "普通图形"),
    QT_TRANSLATE_NOOP("Messages", "普通填充逻辑"),
    QT_TRANSLATE_NOOP("Messages", "暂停"),
    QT_TRANSLATE_NOOP("Messages", "更新UI或处理状态"),
    QT_TRANSLATE_NOOP("Messages", "有飞行线程未停止，无法加工"),
    QT_TRANSLATE_NOOP("Messages", "服务器有反应"),
    QT_TRANSLATE_NOOP("Messages", "未框选图形"),
    QT_TRANSLATE_NOOP("Messages", "未设置初始密码，用户表未创建"),
    QT_TRANSLATE_NOOP("Messages", "未读取成功"),
    QT_TRANSLATE_NOOP("Messages", "条码数量超过4,异常结束"),
    QT_TRANSLATE_NOOP("Messages", "板卡一 缓冲区1空"),
    QT_TRANSLATE_NOOP("Messages", "检测到位，结束"),
    QT_TRANSLATE_NOOP("Messages", "模式一 大幅面"),
    QT_TRANSLATE_NOOP("Messages", "模式二 大幅面"),
    QT_TRANSLATE_NOOP("Messages", "模式二 振镜加工"),
    QT_TRANSLATE_NOOP("Messages", "模拟"),
    QT_TRANSLATE_NOOP("Messages", "模拟4头切割完成"),
    QT_TRANSLATE_NOOP("Messages", "模拟飞行....加工"),
    QT_TRANSLATE_NOOP("Messages", "正在执行振镜校正"),
    QT_TRANSLATE_NOOP("Messages", "正在进行数据规划..."),
    QT_TRANSLATE_NOOP("Messages", "正常三层沉孔"),
    QT_TRANSLATE_NOOP("Messages", "没数据退出"),
    QT_TRANSLATE_NOOP("Messages", "没有图形，无法模拟"),
    QT_TRANSLATE_NOOP("Messages", "没有找到相机！"),
    QT_TRANSLATE_NOOP("Messages", "没有抓取mark点的流程"),
    QT_TRANSLATE_NOOP("Messages", "没有校正参数, 不加工"),
    QT_TRANSLATE_NOOP("Messages", "没有相机，无法抓靶"),
    QT_TRANSLATE_NOOP("Messages", "没有选择数据"),
    QT_TRANSLATE_NOOP("Messages", "没有飞行驱动，不能规划"),
    QT_TRANSLATE_NOOP("Messages", "测试..."),
    QT_TRANSLATE_NOOP("Messages", "测试数据***************"),
    QT_TRANSLATE_NOOP("Messages", "测试移到到位时停止加工线程"),
    QT_TRANSLATE_NOOP("Messages", "测试线数至少为2"),
    QT_TRANSLATE_NOOP("Messages", "测量尺寸为0，比例未修改"),
    QT_TRANSLATE_NOOP("Messages", "清洁流程结束"),
    QT_TRANSLATE_NOOP("Messages", "清除驱动器报警"),
    QT_TRANSLATE_NOOP("Messages", "激光头位置未知，无法停靠"),
    QT_TRANSLATE_NOOP("Messages", "激光测试超过最长出光时间, 关闭激光"),
    QT_TRANSLATE_NOOP("Messages", "激光类型 光纤"),
    QT_TRANSLATE_NOOP("Messages", "激活虚拟轴"),
    QT_TRANSLATE_NOOP("Messages", "独立填充逻辑"),
    QT_TRANSLATE_NOOP("Messages", "用户取消选择振镜文件夹"),
    QT_TRANSLATE_NOOP("Messages", "用户表创建失败"),
    QT_TRANSLATE_NOOP("Messages", "相机移动到图形中心"),
    QT_TRANSLATE_NOOP("Messages", "相机移动到该图形中心"),
    QT_TRANSLATE_NOOP("Messages", "矩形..."),
    QT_TRANSLATE_NOOP("Messages", "确定平台和Z轴到达预定位置"),
    QT_TRANSLATE_NOOP("Messages", "移到平台二砸C角1"),
    QT_TRANSLATE_NOOP("Messages", "移动到最后一个Mark点"),
    QT_TRANSLATE_NOOP("Messages", "移动到第一个Mark点"),
    QT_TRANSLATE_NOOP("Messages", "空切中..."),
    QT_TRANSLATE_NOOP("Messages", "第一张卡未连接，不能移动XYZ"),
    QT_TRANSLATE_NOOP("Messages", "等待XY轴到位超时"),
    QT_TRANSLATE_NOOP("Messages", "等待Z运动到位"),
    QT_TRANSLATE_NOOP("Messages", "等待线程释放视觉识别失败"),
    QT_TRANSLATE_NOOP("Messages", "等待超时: Z"),
    QT_TRANSLATE_NOOP("Messages", "等待超时: Z轴移动"),
    QT_TRANSLATE_NOOP("Messages", "等待超时: 试刻缓冲区"),
    QT_TRANSLATE_NOOP("Messages", "红光"),
    QT_TRANSLATE_NOOP("Messages", "绘制飞行填充"),
    QT_TRANSLATE_NOOP("Messages", "继续"),
    QT_TRANSLATE_NOOP("Messages", "缓冲区已执行完"),
    QT_TRANSLATE_NOOP("Messages", "缓冲区未执行完"),
    QT_TRANSLATE_NOOP("Messages", "自动mark点偏位识别结束"),
    QT_TRANSLATE_NOOP("Messages", "自动寻焦测试"),
    QT_TRANSLATE_NOOP("Messages", "自动寻焦结束"),
    QT_TRANSLATE_NOOP("Messages", "补偿失败"),
    QT_TRANSLATE_NOOP("Messages", "规划失败，不填充"),
    QT_TRANSLATE_NOOP("Messages", "规划或飞行进行中，不能获取数据"),
    QT_TRANSLATE_NOOP("Messages", "规划或飞行进行中，不能规划"),
    QT_TRANSLATE_NOOP("Messages", "解析失败"),
    QT_TRANSLATE_NOOP("Messages", "解析数据格式错误"),
    QT_TRANSLATE_NOOP("Messages", "设置功率或频率失败 "),
    QT_TRANSLATE_NOOP("Messages", "设置当前为默认参数"),
    QT_TRANSLATE_NOOP("Messages", "设置脉宽"),
    QT_TRANSLATE_NOOP("Messages", "识别失败"),
    QT_TRANSLATE_NOOP("Messages", "识别结束"),
    QT_TRANSLATE_NOOP("Messages", "试刻超时"),
    QT_TRANSLATE_NOOP("Messages", "该mark点识别失败"),
    QT_TRANSLATE_NOOP("Messages", "请求读码"),
    QT_TRANSLATE_NOOP("Messages", "读码NG"),
    QT_TRANSLATE_NOOP("Messages", "读码内容保存失败!"),
    QT_TRANSLATE_NOOP("Messages", "读码器连接异常,重新连接..."),
    QT_TRANSLATE_NOOP("Messages", "读码失败!"),
    QT_TRANSLATE_NOOP("Messages", "跑道"),
    QT_TRANSLATE_NOOP("Messages", "路径画圆模式加工中...."),
    QT_TRANSLATE_NOOP("Messages", "跳过校验 ok"),
    QT_TRANSLATE_NOOP("Messages", "还未加工，正在执行..."),
    QT_TRANSLATE_NOOP("Messages", "退出 stop  break"),
    QT_TRANSLATE_NOOP("Messages", "重新摆片，等待重新抓靶"),
    QT_TRANSLATE_NOOP("Messages", "重置校正文件完成"),
    QT_TRANSLATE_NOOP("Messages", "钻孔中止"),
    QT_TRANSLATE_NOOP("Messages", "钻孔失败,停止加工"),
    QT_TRANSLATE_NOOP("Messages", "错误条码编码"),
    QT_TRANSLATE_NOOP("Messages", "阵列参数有误"),
    QT_TRANSLATE_NOOP("Messages", "飞行停止!!!!"),
    QT_TRANSLATE_NOOP("Messages", "飞行切割启动失败"),
    QT_TRANSLATE_NOOP("Messages", "飞行启动-- ---- ----- -------- --"),
    QT_TRANSLATE_NOOP("Messages", "飞行线程未结束,等待其结束后再释放"),
    QT_TRANSLATE_NOOP("Messages", "飞行线程未能停止,驱动保留至程序结束"),
    // Homing and files.
    QT_TRANSLATE_NOOP("Messages", "Z轴:开始回零"),
    QT_TRANSLATE_NOOP("Messages", "XY轴:开始回零"),
    QT_TRANSLATE_NOOP("Messages", "打开文件失败"),
    QT_TRANSLATE_NOOP("Messages", "保存成功"),
    QT_TRANSLATE_NOOP("Messages", "保存文件失败"),
};

// Messages that carry values, each value as %1, %2... (once each, in that order). An anchored
// match keeps a longer message from taking a shorter pattern's entry.
const char* const kPatterns[] = {
    // The drilling job.
    QT_TRANSLATE_NOOP("Messages", "开始钻孔,加工孔数： %1"),
    QT_TRANSLATE_NOOP("Messages", "XY移动 %1 %2"),
    QT_TRANSLATE_NOOP("Messages", "加工完成 %1 %2"),
    QT_TRANSLATE_NOOP("Messages", "头 %1 加工完成..."),
    QT_TRANSLATE_NOOP("Messages", "头 %1 加工完成"),
    QT_TRANSLATE_NOOP("Messages", "头 %1 加工完成第 %2 次加工"),
    QT_TRANSLATE_NOOP("Messages", "头 %1 加工完成第 %2 次抬升"),
    QT_TRANSLATE_NOOP("Messages", "钻孔参数无效: %1"),
    QT_TRANSLATE_NOOP("Messages", "加工未完成, 未加工的阵列单元: %1"),
    QT_TRANSLATE_NOOP("Messages", "管理加工线程执行结束 %1"),
    QT_TRANSLATE_NOOP("Messages", "开始加工第 %1 个图形... %2"),
    QT_TRANSLATE_NOOP("Messages", "移动平台到第 %1 个图形..."),
    QT_TRANSLATE_NOOP("Messages", "设置轴速度 %1 %2 %3"),
    QT_TRANSLATE_NOOP("Messages", "工位 %1 的抓靶偏移数据: %2 , %3 %4"),
    QT_TRANSLATE_NOOP("Messages", "去加工起始点的速度: %1"),
    QT_TRANSLATE_NOOP("Messages", "等待Z %1 到加工起始点: %2"),
    QT_TRANSLATE_NOOP("Messages", "头 %1 开始第 %2 次加工..."),
    QT_TRANSLATE_NOOP("Messages", "单次时间： %1 加工数： %2 总时间： %3"),
    QT_TRANSLATE_NOOP("Messages", "开始出光: %1 指令条数, %2"),
    QT_TRANSLATE_NOOP("Messages", "加工结束后发信号 %1"),
    QT_TRANSLATE_NOOP("Messages", "加工结束后发信号2 %1"),
    // The marking job.
    QT_TRANSLATE_NOOP("Messages", "当前图形的图层是: %1"),
    QT_TRANSLATE_NOOP("Messages", "加工至: %1 次，停止加工"),
    QT_TRANSLATE_NOOP("Messages", "图形序号: %1 ,图层: %2 不加工"),
    QT_TRANSLATE_NOOP("Messages", "加工线程运行中, 不能启动: %1"),
    QT_TRANSLATE_NOOP("Messages", "等待超时: %1"),
    QT_TRANSLATE_NOOP("Messages", "发送失败, 卡%1"),
    QT_TRANSLATE_NOOP("Messages", "层%1频率无效, 不写激光时序"),
    QT_TRANSLATE_NOOP("Messages", "层%1频率无效, 不写跳转功率"),
    QT_TRANSLATE_NOOP("Messages", "层%1没有速度曲线, 不加工该图形"),
    QT_TRANSLATE_NOOP("Messages", "第 %1 mark点识别失败"),
    QT_TRANSLATE_NOOP("Messages", "循环加工前i: %1"),
    QT_TRANSLATE_NOOP("Messages", "连续加工后i: %1"),
    QT_TRANSLATE_NOOP("Messages", "未知的加工类型, 不加工: %1"),
    QT_TRANSLATE_NOOP("Messages", "加工线程未在%1ms内结束"),
    // Cards, homing and moves.
    QT_TRANSLATE_NOOP("Messages", "板卡%1已连接"),
    QT_TRANSLATE_NOOP("Messages", "板卡%1未连接"),
    QT_TRANSLATE_NOOP("Messages", "卡%1的通讯地址无效, 不连接: %2:%3"),
    QT_TRANSLATE_NOOP("Messages", "%1: 板卡%2未连接, 不移动"),
    QT_TRANSLATE_NOOP("Messages", "%1: 目标位置超出范围: %2"),
    QT_TRANSLATE_NOOP("Messages", "板卡%1未执行: %2"),
    QT_TRANSLATE_NOOP("Messages", "removeZ: 未配置Z轴(序号%1), 不发送"),
    QT_TRANSLATE_NOOP("Messages", "removeZ: 板卡%1未连接"),
    QT_TRANSLATE_NOOP("Messages", "轴%1回零超时..."),
    QT_TRANSLATE_NOOP("Messages", "轴号有误!: %1"),
    QT_TRANSLATE_NOOP("Messages", "轴%1目标超出范围: %2"),
    QT_TRANSLATE_NOOP("Messages", "X轴有误!: %1"),
    QT_TRANSLATE_NOOP("Messages", "Y轴有误!: %1"),
    QT_TRANSLATE_NOOP("Messages", "XY目标超出范围: %1, %2"),
    QT_TRANSLATE_NOOP("Messages", "X轴动命令:%1"),
    QT_TRANSLATE_NOOP("Messages", "Y轴动命令:%1"),
    QT_TRANSLATE_NOOP("Messages", "平台%1无零点, 不设置零点"),
    QT_TRANSLATE_NOOP("Messages", "得到的状态: %1"),
    QT_TRANSLATE_NOOP("Messages", "设置的输出信号: %1"),
    QT_TRANSLATE_NOOP("Messages", "当前选择轴:%1"),
    QT_TRANSLATE_NOOP("Messages", "图像大小: %1 %2"),
    QT_TRANSLATE_NOOP("Messages", "Mcc命令 -> %1"),
    QT_TRANSLATE_NOOP("Messages", "Mcc回应 <= %1"),
    QT_TRANSLATE_NOOP("Messages", "X Y均往负限位走: %1"),
    QT_TRANSLATE_NOOP("Messages", "轴: %1 开始回零"),
    QT_TRANSLATE_NOOP("Messages", "设置零点后: %1 %2"),
    QT_TRANSLATE_NOOP("Messages", "输入端口%1: %2"),
    // Files.
    QT_TRANSLATE_NOOP("Messages", "打开文件%1"),
    QT_TRANSLATE_NOOP("Messages", "文件\"%1\"不存在"),
    QT_TRANSLATE_NOOP("Messages", "设置文件无法写入: %1 (%2)"),
    QT_TRANSLATE_NOOP("Messages", "曲线文件无法写入: %1 (%2)"),
};

struct Pattern {
    const char* source;
    QRegularExpression match;
};

const std::vector<Pattern>& patterns()
{
    static const std::vector<Pattern> all = [] {
        static const QRegularExpression value(QStringLiteral("\\\\%[1-9]"));
        std::vector<Pattern> out;
        for (const char* p : kPatterns) {
            QString re = QRegularExpression::escape(QString::fromUtf8(p));
            re.replace(value, QStringLiteral("(.+?)"));
            // A value may run over lines (a card's reply).
            out.push_back({p,
                           QRegularExpression(QRegularExpression::anchoredPattern(re),
                                              QRegularExpression::DotMatchesEverythingOption)});
        }
        return out;
    }();
    return all;
}

// The translation with its %N replaced in one pass, so a value that itself holds "%1" stays
// as written (QString::arg would substitute into it).
QString fill(const QString& translation, const QRegularExpressionMatch& values)
{
    static const QRegularExpression marker(QStringLiteral("%([1-9])"));
    QString out;
    int from = 0;
    for (auto it = marker.globalMatch(translation); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += translation.midRef(from, m.capturedStart() - from);
        const int n = m.capturedRef(1).toInt();
        out += n <= values.lastCapturedIndex() ? values.captured(n) : m.captured();
        from = m.capturedEnd();
    }
    out += translation.midRef(from);
    return out;
}

} // namespace

KMessageSink* KMessageSink::ins()
{
    static KMessageSink* sink = new KMessageSink; // lives to the end of the process
    return sink;
}

QString KMessageSink::paneText(const QString& text)
{
    const QByteArray key = text.toUtf8();
    const QString whole = QCoreApplication::translate("Messages", key.constData());
    if (whole != text)
        return whole;
    for (const Pattern& p : patterns()) {
        const QRegularExpressionMatch m = p.match.match(text);
        if (m.hasMatch())
            return fill(QCoreApplication::translate("Messages", p.source), m);
    }
    return text;
}
