import QtQuick 2.15
import QtQuick.Controls 2.15

// The 3 × 3 reference points of a box, numbered 1 to 9 row by row from the top left; the
// centre (5) is checked until another is chosen.
Grid {
    id: root

    property int anchor: 5

    columns: 3
    spacing: 10

    // The checked anchor of a box (x, y, width, height) whose y axis points up.
    function point(box) {
        var col = (anchor - 1) % 3
        var row = Math.floor((anchor - 1) / 3)
        return Qt.point(box.x + box.width * col / 2, box.y + box.height * (2 - row) / 2)
    }

    ButtonGroup { id: id_group }

    Repeater {
        model: 9

        KRadioButton {
            objectName: "anchor" + (index + 1)
            ButtonGroup.group: id_group
            checked: root.anchor === index + 1
            onClicked: root.anchor = index + 1
        }
    }
}
