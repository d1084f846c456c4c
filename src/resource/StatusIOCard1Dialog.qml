import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The older IO window: card 1's sixteen input lamps only. Loaded and never opened.
KWindow {
    id: root

    objectName: "statusIOCard1Dialog"
    title: qsTr("IO状态")
    width: Math.max(400, id_grid.implicitWidth + 40)
    height: Math.max(200, id_grid.implicitHeight + 70)

    readonly property int inputs: userCardManager.cardInputState[0] !== undefined ? userCardManager.cardInputState[0] : 0

    GridLayout {
        id: id_grid
        x: 20
        y: 45
        columns: 8
        columnSpacing: 12
        Repeater {
            model: 16
            delegate: ColumnLayout {
                spacing: 2
                Rectangle {
                    objectName: "input" + index
                    Layout.alignment: Qt.AlignHCenter
                    width: 16
                    height: 16
                    radius: 8
                    color: (root.inputs & (1 << index)) !== 0 ? "#00c000" : "#a0a0a0"
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: String(index)
                }
            }
        }
    }
}
