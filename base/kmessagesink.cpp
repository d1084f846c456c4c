/*
 * Turns the program's messages into the interface language for display. paneText first looks up
 * the whole text, then tries the patterns in table order and lets fill put the captured values
 * into the translated pattern. The table of whole messages is not read at run time: it marks the
 * texts for the translation tools, while the pattern table is both marked and compiled into
 * regular expressions on first use. A new message with values therefore needs an entry in
 * kPatterns, or it is shown untranslated.
 */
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
    QT_TRANSLATE_NOOP("Messages", "头 %1 加工中止..."),
    QT_TRANSLATE_NOOP("Messages", "板卡%1连接丢失, 加工失败"),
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

// One row of kPatterns, ready for matching.
struct Pattern {
    // The untouched table text with its %N markers, which is the catalogue key. It points to a
    // string literal, so it stays valid for the whole run.
    const char* source;
    // The same text as an anchored expression. Group N holds the value of %N, which is true only
    // because the table numbers its markers from %1 upwards in order of appearance.
    QRegularExpression match;
};

const std::vector<Pattern>& patterns()
{
    // Built once, on the first call; the language makes other threads wait for a static being
    // initialised, so paneText needs no lock of its own.
    static const std::vector<Pattern> all = [] {
        // escape() has put a backslash before each percent sign, so the marker to look for is a
        // backslash, a percent sign and a digit.
        static const QRegularExpression value(QStringLiteral("\\\\%[1-9]"));
        std::vector<Pattern> out;
        for (const char* p : kPatterns) {
            QString re = QRegularExpression::escape(QString::fromUtf8(p));
            // The fixed text is escaped first, so its dots and brackets match literally; only then
            // do the markers become groups. Each group needs at least one character and takes as
            // few as it can: "XY移动 10 20 30" against "XY移动 %1 %2" gives "10" and "20 30", since
            // the last group must reach the end of the text.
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
    // Copies the text between markers and puts a value for each marker. A translation may reorder
    // or repeat them: "%2 of %1" with the values A and B gives "B of A".
    for (auto it = marker.globalMatch(translation); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += translation.midRef(from, m.capturedStart() - from);
        const int n = m.capturedRef(1).toInt();
        // A marker above the number of captured values, such as %3 with two groups, is copied as
        // it stands.
        out += n <= values.lastCapturedIndex() ? values.captured(n) : m.captured();
        from = m.capturedEnd();
    }
    // The text after the last marker, or the whole translation when it has none.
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
    // The whole text goes first because a fixed message may also fit a pattern: "打开文件失败" matches
    // "打开文件%1" with "失败" as its value and would be shown as the opening of a file of that name.
    const QString whole = QCoreApplication::translate("Messages", key.constData());
    // translate() returns its key when the catalogue has no entry, so an unchanged text means not
    // found, or translated to itself; both go on to the patterns.
    if (whole != text)
        return whole;
    // The first match wins, so the table order decides when two patterns fit one text. A text that
    // fits none costs a try of each pattern.
    for (const Pattern& p : patterns()) {
        const QRegularExpressionMatch m = p.match.match(text);
        if (m.hasMatch())
            return fill(QCoreApplication::translate("Messages", p.source), m);
    }
    return text;
}
