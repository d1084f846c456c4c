import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// The line's taught points: each field writes its parameter, "获取" takes the axes' current
// positions, "移动" moves there without waiting, "确定" saves the configuration.
KWindow {
    id: root

    objectName: "feedingDialog"
    title: qsTr("平台参数")
    width: 800
    height: 560

    // [card, axis] of each source; card 1 positions are axisPos, card 2 axisPos2.
    function axisPosition(card, axis) {
        var list = card === 1 ? userMccManager.axisPos : userMccManager.axisPos2
        var v = list[axis]
        return v === undefined ? 0 : Number(v)
    }
    function take(row) {
        for (var i = 0; i < row.props.length; ++i)
            extendedParameter[row.props[i]] = axisPosition(row.axes[i][0], row.axes[i][1])
    }
    function move(row) {
        var v = []
        for (var i = 0; i < row.props.length; ++i)
            v.push(Number(extendedParameter[row.props[i]]))
        switch (row.move) {
        case "p1": PlcPoll.platform1_MoveTo(v[0], false); break
        case "p2": PlcPoll.platform2_MoveTo(v[0], false); break
        case "x1": PlcPoll.x1MoveTo(v[0], false); break
        case "x2p1": PlcPoll.platform1_MoveTo(v[1], false); PlcPoll.x2MoveTo(v[0], false); break
        case "x2p2": PlcPoll.platform2_MoveTo(v[1], false); PlcPoll.x2MoveTo(v[0], false); break
        case "x1y1": PlcPoll.moveToX1Y1(v[0], v[1], false); break
        case "x1y2": PlcPoll.moveToX1Y2(v[0], v[1], false); break
        case "z":
            var axis = row.axes[0][1]
            userMccManager.moveStep(2, axis, v[0] - axisPosition(2, axis))
            break
        }
    }

    function one(prop, caption, card, axis, kind) {
        return { props: [prop], captions: [caption], axes: [[card, axis]], move: kind }
    }
    function pair(px, py, cx, cy, ax, ay, kind) {
        return { props: [px, py], captions: [cx, cy], axes: [[1, ax], [1, ay]], move: kind }
    }
    function points(suffix, ax, ay, kind, infix) {
        var rows = []
        for (var n = 1; n <= 4; ++n)
            rows.push(pair("x" + n + infix + suffix, "y" + n + infix + suffix, "X" + n, "Y" + n, ax, ay, kind))
        return rows
    }
    function zPoints(first) {
        var rows = []
        for (var n = 0; n < 4; ++n)
            rows.push(one("z" + (first + n) + "OriginalPoint", "Z" + (n + 1), 2, n + 1, "z"))
        return rows
    }

    readonly property var groups: [
        { title: qsTr("Y1轴加工起点坐标"), rows: [pair("x1StartPoint", "y1StartPoint", "X", "Y", 2, 3, "x2p1")] },
        { title: qsTr("Y2轴加工起点坐标"), rows: [pair("x2StartPoint", "y2StartPoint", "X", "Y", 2, 4, "x2p2")] },
        { title: qsTr("Y1 Z轴原点坐标"), rows: zPoints(1) },
        { title: qsTr("Y2 Z轴原点坐标"), rows: zPoints(5) },
        { title: qsTr("上料坐标"), rows: [one("y1FeedingPoint", "Y1", 1, 3, "p1"), one("y2FeedingPoint", "Y2", 1, 4, "p2")] },
        { title: qsTr("下料坐标"), rows: [one("y1BlankingPoint", "Y1", 1, 3, "p1"), one("y2BlankingPoint", "Y2", 1, 4, "p2")] },
        { title: qsTr("平台一砸角坐标"), rows: [one("breakPoint1", "1", 1, 3, "p1"), one("breakPoint2", "2", 1, 3, "p1")] },
        { title: qsTr("平台二砸角坐标"), rows: [one("breakPoint1_2", "1", 1, 4, "p2"), one("breakPoint2_2", "2", 1, 4, "p2")] },
        { title: qsTr("NG料坐标"), rows: [one("NGPointX", "X", 1, 1, "x1")] },
        { title: qsTr("抓靶异常点"), rows: [one("seekErrPlaceY1", "Y1", 1, 3, "p1"), one("seekErrPlaceY2", "Y2", 1, 4, "p2")] },
        { title: qsTr("平台一废料坐标"), rows: points("", 1, 3, "x1y1", "WastePoint") },
        { title: qsTr("平台二废料坐标"), rows: points("_2", 1, 4, "x1y2", "WastePoint") },
        { title: qsTr("平台一NG料坐标"), rows: points("_1", 1, 3, "x1y1", "NGPoint") },
        { title: qsTr("平台二NG料坐标"), rows: points("_2", 1, 4, "x1y2", "NGPoint") },
        { title: qsTr("清洁"), rows: [one("startCleanY", qsTr("Y1起点"), 1, 3, "p1"), one("endCleanY", qsTr("Y1终点"), 1, 3, "p1"),
                                     one("startCleanY_2", qsTr("Y2起点"), 1, 4, "p2"), one("endCleanY_2", qsTr("Y2终点"), 1, 4, "p2")] }
    ]

    ScrollView {
        id: id_scroll
        objectName: "feedingScroll"
        x: 10
        y: 45
        width: root.width - 20
        height: root.height - 100
        clip: true
        contentWidth: availableWidth
        contentHeight: id_grid.implicitHeight

        // As wide as the view: the right column's frames are not cut off.
        GridLayout {
            id: id_grid
            width: id_scroll.availableWidth
            columns: 2
            columnSpacing: 10
            rowSpacing: 8

            Repeater {
                model: root.groups
                delegate: KGroupBox {
                    property var group: modelData
                    title: group.title
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true

                    ColumnLayout {
                        spacing: 4
                        Repeater {
                            model: group.rows
                            delegate: RowLayout {
                                property var row: modelData
                                spacing: 4
                                Repeater {
                                    model: row.props.length
                                    delegate: RowLayout {
                                        spacing: 2
                                        Label { text: row.captions[index] }
                                        TextField {
                                            objectName: row.props[index]
                                            text: String(id_mainWindow.round(extendedParameter[row.props[index]]))
                                            Layout.preferredWidth: 70
                                            onEditingFinished: {
                                                var v = NumberText.real(text)
                                                if (v !== undefined)
                                                    extendedParameter[row.props[index]] = v
                                            }
                                        }
                                    }
                                }
                                KButton {
                                    objectName: row.props[0] + "Get"
                                    text: qsTr("获取")
                                    width: 50
                                    height: 25
                                    onClicked: root.take(row)
                                }
                                KButton {
                                    objectName: row.props[0] + "Move"
                                    text: qsTr("移动")
                                    width: 50
                                    height: 25
                                    onClicked: root.move(row)
                                }
                            }
                        }
                    }
                }
            }

            KGroupBox {
                title: qsTr("清洁参数")
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                RowLayout {
                    spacing: 4
                    Label { text: qsTr("清洁速度") }
                    TextField {
                        objectName: "cleanSpeed"
                        text: String(id_mainWindow.round(extendedParameter.cleanSpeed))
                        Layout.preferredWidth: 70
                        onEditingFinished: {
                            var v = NumberText.real(text)
                            if (v !== undefined)
                                extendedParameter.cleanSpeed = v
                        }
                    }
                    Label { text: qsTr("mm/s") }
                    Label { text: qsTr("清洁次数") }
                    TextField {
                        objectName: "cleans"
                        text: String(extendedParameter.cleans)
                        Layout.preferredWidth: 50
                        onEditingFinished: {
                            var v = NumberText.whole(text)
                            if (v !== undefined)
                                extendedParameter.cleans = v
                        }
                    }
                }
            }
        }
    }

    KButton {
        objectName: "feedingConfirm"
        x: root.width - width - 20
        y: root.height - height - 12
        width: 90
        height: 30
        text: qsTr("确定")
        onClicked: markDocument.savePara()
    }
}
