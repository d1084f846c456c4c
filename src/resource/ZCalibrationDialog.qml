import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Z compensation of the correction set: limits, test marking, and the four Z profiles as a
// table whose cells write their entry back.
KWindow {
    id: root

    objectName: "zCalibrationDialog"
    title: qsTr("Z轴动态聚焦")
    width: id_body.implicitWidth + 40
    height: id_body.implicitHeight + 65

    // The focused cell; -1 before any selection.
    property int selectedRow: -1
    property int selectedColumn: -1
    readonly property int rowCount: Math.max(0, galvoCali.gridCount)
    readonly property var profiles: ["z1ValueList", "z2ValueList", "z3ValueList", "z4ValueList"]
    readonly property bool testing: galvoCali.testRunning

    function writeReal(prop, text) {
        var v = NumberText.real(text)
        if (v !== undefined)
            galvoCali[prop] = v
    }
    // Entry `row` of profile `column` (0-3), or of all four when they are edited together.
    function writeEntry(row, column, value) {
        var columns = id_sync.checked ? [0, 1, 2, 3] : [column]
        for (var i = 0; i < columns.length; ++i) {
            var name = root.profiles[columns[i]]
            var list = galvoCali[name]
            if (row < 0 || row >= list.length)
                continue
            var copy = []
            for (var j = 0; j < list.length; ++j)
                copy.push(list[j])
            copy[row] = value
            galvoCali[name] = copy
        }
    }
    function entry(row, column) {
        var list = galvoCali[root.profiles[column]]
        return row < list.length ? list[row] : 0
    }
    function step(sign) {
        var inc = NumberText.whole(id_increment.editText)
        if (inc === undefined || root.selectedRow < 0 || root.selectedColumn < 0)
            return
        root.writeEntry(root.selectedRow, root.selectedColumn,
                        root.entry(root.selectedRow, root.selectedColumn) + sign * inc)
    }

    component ParamField: KTextEdit {
        property string prop
        implicitWidth: 80
        displayText: String(galvoCali[prop])
        onEditTextChanged: root.writeReal(prop, editText)
    }

    RowLayout {
        id: id_body
        x: 20
        y: 45
        spacing: 10

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 8

            KGroupBox {
                title: qsTr("Z轴补偿")
                Layout.fillWidth: true
                GridLayout {
                    columns: 3
                    columnSpacing: 6
                    rowSpacing: 6
                    Label { text: qsTr("最小值(中心点):") }
                    ParamField {
                        objectName: "fZCompensationMin"
                        prop: "fZCompensationMin"
                    }
                    Label { text: qsTr("V") }
                    Label { text: qsTr("最大值:") }
                    ParamField {
                        objectName: "fZCompensationMax"
                        prop: "fZCompensationMax"
                    }
                    Label { text: qsTr("V") }
                    Label { text: qsTr("同步延时:") }
                    ParamField {
                        objectName: "fZValueDelay"
                        prop: "fZValueDelay"
                    }
                    Label { text: qsTr("us") }
                }
            }

            KGroupBox {
                title: qsTr("标刻参数")
                Layout.fillWidth: true
                GridLayout {
                    columns: 3
                    columnSpacing: 6
                    rowSpacing: 6
                    Label { text: qsTr("能量:") }
                    ParamField {
                        objectName: "zTestPower"
                        prop: "zTestPower"
                    }
                    Label { text: qsTr("%") }
                    Label { text: qsTr("频率:") }
                    ParamField {
                        objectName: "zTestFreq"
                        prop: "zTestFreq"
                    }
                    Label { text: qsTr("kHz") }
                    Label { text: qsTr("测试矩形边长:") }
                    ParamField {
                        objectName: "zTestRectWidth"
                        prop: "zTestRectWidth"
                    }
                    Label { text: qsTr("mm") }
                    Label { text: qsTr("填充间距:") }
                    ParamField {
                        objectName: "zTestFillDistance"
                        prop: "zTestFillDistance"
                    }
                    Label { text: qsTr("mm") }
                    Label { text: qsTr("速度:") }
                    ParamField {
                        objectName: "zTestSpeed"
                        prop: "zTestSpeed"
                    }
                    Label { text: qsTr("mm/s") }
                }
            }

            GridLayout {
                columns: 3
                columnSpacing: 6
                rowSpacing: 6
                Label { text: qsTr("补偿值:") }
                ParamField {
                    objectName: "curZMaxComp"
                    prop: "curZMaxComp"
                }
                Label { text: qsTr("V") }
                KButton {
                    objectName: "initZValue"
                    Layout.columnSpan: 3
                    text: qsTr("计算初始值")
                    onClicked: galvoCali.onBnClickedInitZValue()
                }
            }

            KGroupBox {
                title: qsTr("增量修改")
                Layout.fillWidth: true
                RowLayout {
                    spacing: 6
                    Label { text: qsTr("增量:") }
                    KTextEdit {
                        id: id_increment
                        objectName: "zIncrement"
                        implicitWidth: 70
                        displayText: "50"
                    }
                    KButton {
                        objectName: "zPlus"
                        text: qsTr("+")
                        onClicked: root.step(1)
                    }
                    KButton {
                        objectName: "zMinus"
                        text: qsTr("-")
                        onClicked: root.step(-1)
                    }
                }
            }

            GridLayout {
                columns: 2
                columnSpacing: 6
                rowSpacing: 6
                KButton {
                    objectName: "testSelect"
                    Layout.fillWidth: true
                    enabled: !root.testing && root.selectedRow >= 0 && root.selectedColumn >= 0
                    text: qsTr("测试选择点")
                    onClicked: galvoCali.testSelect(root.selectedRow, root.selectedColumn)
                }
                KButton {
                    objectName: "testAll"
                    Layout.fillWidth: true
                    enabled: !root.testing
                    text: qsTr("测试所有")
                    onClicked: galvoCali.testAll()
                }
                KButton {
                    objectName: "testCenter"
                    Layout.fillWidth: true
                    enabled: !root.testing
                    text: qsTr("测试中心点")
                    onClicked: galvoCali.testCenter()
                }
                KButton {
                    objectName: "zStop"
                    Layout.fillWidth: true
                    enabled: root.testing
                    text: qsTr("停止")
                    onClicked: galvoCali.onClickedCaliStop()
                }
            }

            KCheckBox {
                id: id_sync
                objectName: "zSync"
                text: qsTr("同步修改四个轴的数据")
            }
            KCheckBox {
                objectName: "bUseZValue"
                text: qsTr("使用校正网格数据")
                checked: galvoCali.bUseZValue
                onToggled: galvoCali.bUseZValue = checked
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 6

            Row {
                Repeater {
                    model: [qsTr("序号"), "Z1(+X,+Y)", "Z2(-X,+Y)", "Z3(-X,-Y)", "Z4(+X,-Y)"]
                    Rectangle {
                        width: index === 0 ? 50 : 90
                        height: 25
                        color: "#E0E0E0"
                        border.color: "#A0A0A0"
                        Label {
                            anchors.centerIn: parent
                            text: modelData
                        }
                    }
                }
            }

            ListView {
                id: id_table
                objectName: "zTable"
                Layout.preferredWidth: 410
                Layout.preferredHeight: 25 * Math.max(1, Math.min(15, root.rowCount))
                clip: true
                model: root.rowCount
                ScrollBar.vertical: ScrollBar {
                    policy: root.rowCount > 15 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
                delegate: Row {
                    id: id_zRow
                    readonly property int row: index
                    Label {
                        width: 50
                        height: 25
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: String(id_zRow.row + 1)
                    }
                    Repeater {
                        model: 4
                        TextField {
                            objectName: "zCell_" + id_zRow.row + "_" + index
                            width: 90
                            height: 25
                            selectByMouse: true
                            text: String(root.entry(id_zRow.row, index))
                            validator: IntValidator {}
                            onActiveFocusChanged: {
                                if (activeFocus) {
                                    root.selectedRow = id_zRow.row
                                    root.selectedColumn = index
                                }
                            }
                            onTextEdited: {
                                var v = NumberText.whole(text)
                                if (v !== undefined)
                                    root.writeEntry(id_zRow.row, index, v)
                            }
                        }
                    }
                }
            }

            RowLayout {
                spacing: 10
                KButton {
                    objectName: "zApply"
                    enabled: !root.testing
                    text: qsTr("应用")
                    onClicked: {
                        galvoCali.onClickSaveZValue()
                        root.closeWindow()
                    }
                }
                KButton {
                    objectName: "zCancel"
                    text: qsTr("取消")
                    onClicked: root.closeWindow()
                }
            }
        }
    }
}
