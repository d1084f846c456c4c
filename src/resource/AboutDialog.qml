import QtQuick 2.15
import QtQuick.Controls 2.15

// The display version and the cards' version replies.
KWindow {
    objectName: "aboutDialog"
    title: qsTr("关于")
    width: 400
    height: 200

    TextEdit {
        objectName: "aboutVersion"
        x: 30
        y: 50
        readOnly: true
        selectByMouse: true
        text: actionDispatch.appVer
    }
    TextEdit {
        objectName: "aboutCard1"
        x: 30
        y: 90
        readOnly: true
        selectByMouse: true
        text: qsTr("卡一版本:") + systemParameter.nCard1VisionType
    }
    TextEdit {
        objectName: "aboutCard2"
        x: 30
        y: 130
        readOnly: true
        selectByMouse: true
        text: qsTr("卡二版本:") + systemParameter.nCard2VisionType
    }
}
