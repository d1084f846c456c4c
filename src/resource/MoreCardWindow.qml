import QtQuick 2.15

// The card debugging window: empty, no menu opens it.
KWindow {
    objectName: "moreCardWindow"
    width: 400
    height: 300
}
