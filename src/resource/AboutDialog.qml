import QtQuick 2.15
import QtQuick.Controls 2.15

// The display version and the cards' version replies. Texts too long for the panel wrap and
// the panel grows to hold them.
KWindow {
    id: root

    objectName: "aboutDialog"
    title: qsTr("关于")
    width: 400
    height: Math.max(200, id_texts.y + id_texts.height + 30)

    FontMetrics {
        id: id_metrics
        font: id_version.font
    }

    // Single lines start 40 apart, at 50, 90 and 130.
    Column {
        id: id_texts
        x: 30
        y: 50
        width: root.width - 60
        spacing: Math.max(4, 40 - id_metrics.height)

        TextEdit {
            id: id_version
            objectName: "aboutVersion"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: actionDispatch.appVer
        }
        TextEdit {
            objectName: "aboutCard1"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: qsTr("卡一版本:") + systemParameter.nCard1VisionType
        }
        TextEdit {
            objectName: "aboutCard2"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: qsTr("卡二版本:") + systemParameter.nCard2VisionType
        }
    }
}
