import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// The 2-D flying values of the layer fly2DCutPara.curLayerIdx names. Each editor writes its
// entry of the layer list whenever its text is a number.
Item {
    id: root

    implicitWidth: id_body.implicitWidth + 40
    implicitHeight: id_body.implicitHeight + 20

    readonly property int currentLayer: fly2DCutPara.curLayerIdx

    function listValue(name) {
        var l = markParameter[name]
        return l && root.currentLayer < l.length ? String(l[root.currentLayer]) : ""
    }
    function writeList(name, text, isWhole) {
        var v = NumberText.parse(text, isWhole)
        if (v === undefined)
            return
        var l = markParameter[name]
        if (!l || root.currentLayer >= l.length || l[root.currentLayer] === v)
            return
        l[root.currentLayer] = v
        markParameter[name] = l
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 10
        spacing: 10
        enabled: fly2DCutPara.enableBtnCtrl

        RowLayout {
            spacing: 30
            KFieldColumn {
                id: id_left
                spacing: 10
                KTextEdit { objectName: "flyProcDesVel"; caption.text: qsTr("飞行加工速度:"); unit.text: "mm/s"
                    displayText: root.listValue("flyProcDesVel"); onEditTextChanged: root.writeList("flyProcDesVel", editText, false) }
                KTextEdit { objectName: "flyJumpSpeed"; caption.text: qsTr("平台最大速度:"); unit.text: "mm/s"
                    displayText: root.listValue("flyJumpSpeed"); onEditTextChanged: root.writeList("flyJumpSpeed", editText, false) }
                KTextEdit { objectName: "flyGalvoX"; caption.text: qsTr("振镜范围:"); unit.text: "mm"
                    displayText: root.listValue("flyGalvoX"); onEditTextChanged: root.writeList("flyGalvoX", editText, false) }
                KTextEdit { objectName: "flyBlockSizeX"; caption.text: qsTr("分区范围:"); unit.text: "mm"
                    displayText: root.listValue("flyBlockSizeX"); onEditTextChanged: root.writeList("flyBlockSizeX", editText, false) }
                KTextEdit { objectName: "flyRepeatCnt"; caption.text: qsTr("重复次数:")
                    displayText: root.listValue("flyRepeatCnt"); onEditTextChanged: root.writeList("flyRepeatCnt", editText, true) }
            }
            KFieldColumn {
                spacing: 10
                KTextEdit { objectName: "flyGalvoFollowTimeUs"; caption.text: qsTr("振镜跟随时间:"); unit.text: "us"
                    displayText: root.listValue("flyGalvoFollowTimeUs"); onEditTextChanged: root.writeList("flyGalvoFollowTimeUs", editText, true) }
                KTextEdit { objectName: "flyFillDist"; caption.text: qsTr("填充间距:"); unit.text: "mm"
                    displayText: root.listValue("flyFillDist"); onEditTextChanged: root.writeList("flyFillDist", editText, false) }
                KTextEdit { objectName: "flyAngle"; caption.text: qsTr("填充角度:"); unit.text: "°"
                    displayText: root.listValue("flyAngle"); onEditTextChanged: root.writeList("flyAngle", editText, false) }
                KTextEdit { objectName: "flyFillLength"; caption.text: qsTr("填充长度:"); unit.text: "mm"
                    displayText: root.listValue("flyFillLength"); onEditTextChanged: root.writeList("flyFillLength", editText, false) }
            }
        }
        KFieldColumn {
            spacing: 10
            minCaptionSpace: id_left.captionSpace
            KComboBox {
                objectName: "flyScanWorkMode"
                caption.text: qsTr("飞行模式:")
                implicitWidth: Math.max(160, widestText + 40)
                model: [qsTr("无限视野模式"), qsTr("智能分块模式"), qsTr("路径填充模式"), qsTr("无限视野模式2"),
                        qsTr("智能填充模式"), qsTr("环类填充模式"), qsTr("交叉填充模式"), qsTr("路径连续画圆")]
                currentIndex: Number(root.listValue("flyScanWorkMode"))
                onActivated: root.writeList("flyScanWorkMode", String(index), true)
            }
            KComboBox {
                objectName: "fillDrillType"
                caption.text: qsTr("飞行路径")
                implicitWidth: Math.max(160, widestText + 40)
                model: [qsTr("回字"), qsTr("弓字")]
                currentIndex: Number(root.listValue("fillDrillType"))
                onActivated: root.writeList("fillDrillType", String(index), true)
            }
        }
        RowLayout {
            spacing: 20
            Layout.alignment: Qt.AlignRight
            KButton { objectName: "getData"; text: qsTr("获取数据"); onClicked: { markAction.saveSetup(); fly2DCutPara.getData() } }
            KButton { objectName: "readyData"; text: qsTr("数据规划"); enabled: fly2DCutPara.readyDataBtnCtrl; onClicked: fly2DCutPara.readyData() }
            KButton {
                objectName: "save"
                text: qsTr("保存")
                onClicked: {
                    markAction.saveSetup()
                    console.info(qsTr("当前加工模式:") + root.listValue("flyScanWorkMode"))
                }
            }
        }
    }
}
