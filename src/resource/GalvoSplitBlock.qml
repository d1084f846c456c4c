import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Cutting the drawing into galvo scan-field blocks: block size and overlap, margins and
// allowances, the stored options, and the cut, its take-back and the save.
KWindow {
    id: root

    readonly property bool editable: adminLogin.users.length > 0 && adminLogin.users[0] === true
    readonly property var lengths: [
        { prop: "fWidth", text: qsTr("振镜块宽度: ") },
        { prop: "fHeight", text: qsTr("振镜块高度: ") },
        { prop: "fOverLap", text: qsTr("块与块重叠: ") }
    ]
    readonly property var margins: [
        { prop: "fTopMargin", text: qsTr("顶端空白: ") },
        { prop: "fBottomMargin", text: qsTr("底部空白: ") },
        { prop: "fLeftMargin", text: qsTr("左边空白: ") },
        { prop: "fRightMargin", text: qsTr("右边空白: ") },
        { prop: "fLeftRightCapacity", text: qsTr("左右余量: ") },
        { prop: "fTopBottonCapacity", text: qsTr("上下余量: ") }
    ]
    readonly property var options: [
        { prop: "bDataCenter", text: qsTr("调整总外框使数据居中") },
        { prop: "bPathOptimize", text: qsTr("切割路径优化") },
        { prop: "bSplitBlockAfterCheckError", text: qsTr("分块后检查错误") },
        { prop: "bSplitBlockBeforeHeavyLine", text: qsTr("分块前拆分重线") },
        { prop: "bIntelligenceSplitBlock", text: qsTr("智能分块") },
        { prop: "bAvoidJoin", text: qsTr("尽量规避拼接(以下默认为最大允许的余量，用户可根据情况使用较小的值)") }
    ]

    objectName: "galvoSplitBlock"
    title: qsTr("振镜分块")
    width: Math.max(760, id_body.implicitWidth + 60)
    height: Math.max(560, id_body.implicitHeight + 65)

    function write(prop, text) {
        var v = NumberText.real(text)
        if (v !== undefined)
            splitBlock[prop] = v
    }

    function findIn(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var hit = findIn(item.children[i], name)
            if (hit)
                return hit
        }
        return null
    }

    // Every field, the order and every check box back into the settings.
    function saveStep() {
        var all = lengths.concat(margins)
        for (var i = 0; i < all.length; ++i) {
            var f = findIn(id_body, all[i].prop)
            if (f)
                write(all[i].prop, f.editText)
        }
        splitBlock.nCutIndex = id_cutOrder.currentIndex
        for (var j = 0; j < options.length; ++j) {
            var c = findIn(id_body, options[j].prop)
            if (c)
                splitBlock[options[j].prop] = c.checked
        }
    }

    ColumnLayout {
        id: id_body
        x: 30
        y: 45
        width: root.width - 60
        height: root.height - 65
        spacing: 10
        enabled: root.editable

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 10
                Layout.alignment: Qt.AlignTop

                KGroupBox {
                    title: qsTr("振镜参数")
                    Layout.fillWidth: true
                    KFieldColumn {
                        Repeater {
                            model: root.lengths
                            KTextEdit {
                                objectName: modelData.prop
                                caption.text: modelData.text
                                unit.text: "mm"
                                displayText: String(splitBlock[modelData.prop])
                                onEditTextChanged: root.write(modelData.prop, editText)
                            }
                        }
                    }
                }

                KGroupBox {
                    title: qsTr("高级参数设置")
                    Layout.fillWidth: true
                    Column {
                        spacing: 8
                        KFieldColumn {
                            Repeater {
                                model: root.margins
                                KTextEdit {
                                    objectName: modelData.prop
                                    caption.text: modelData.text
                                    unit.text: "mm"
                                    displayText: String(splitBlock[modelData.prop])
                                    onEditTextChanged: root.write(modelData.prop, editText)
                                }
                            }
                            KComboBox {
                                id: id_cutOrder
                                objectName: "nCutIndex"
                                caption.text: qsTr("切割顺序")
                                model: [qsTr("默认"), qsTr("左下到右"), qsTr("左下到上"), qsTr("左下到下"),
                                        qsTr("右下到左"), qsTr("右下到上"), qsTr("右下到下")]
                                currentIndex: splitBlock.nCutIndex
                                onActivated: splitBlock.nCutIndex = index
                            }
                        }
                        Repeater {
                            model: root.options
                            KCheckBox {
                                objectName: modelData.prop
                                text: modelData.text
                                checked: splitBlock[modelData.prop]
                            }
                        }
                    }
                }
            }

            // Shown as the operator knows it; these controls do nothing.
            KGroupBox {
                objectName: "autoParameters"
                title: qsTr("规则图形自动计算分块参数")
                Layout.alignment: Qt.AlignTop
                Column {
                    spacing: 8
                    Label { text: qsTr("1. 选择一个规则图形") }
                    Label { text: qsTr("2. 获取图形的宽和高") }
                    Label { text: qsTr("3. 计算分块参数") }
                    Label { text: qsTr("4. 确认后分块") }
                    KFieldColumn {
                        Row {
                            spacing: 10
                            KTextEdit {
                                caption.text: qsTr("宽度: ")
                            }
                            KButton { text: qsTr("获取宽高") }
                        }
                        Row {
                            spacing: 10
                            KTextEdit {
                                caption.text: qsTr("高度: ")
                            }
                            KButton { text: qsTr("获取宽高") }
                        }
                    }
                    KButton { text: qsTr("计算分块参数") }
                    KCheckBox { text: qsTr("自动优化分块大小") }
                }
            }
        }

        Item { Layout.fillHeight: true }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 40
            KButton {
                objectName: "repeal"
                text: qsTr("撤销分块")
                onClicked: splitBlock.repealSplitBlock()
            }
            KButton {
                objectName: "split"
                text: qsTr("分块")
                onClicked: {
                    root.saveStep()
                    splitBlock.splitBlockByParam()
                    root.closeWindow()
                }
            }
            KButton {
                objectName: "exit"
                text: qsTr("退出")
                onClicked: {
                    root.saveStep()
                    splitBlock.saveSettings()
                    root.closeWindow()
                }
            }
        }
    }
}
