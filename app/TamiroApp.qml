import QtQuick
import Tamiro
import "widgets"

// The application root: shows the page of the router's current location. Pages inside the
// home shell are handed to the shell (shell/AdaptiveHomeShell.qml, given the router and the
// container), which stays while the location moves between its pages; every other page is
// created anew when its page key changes. Input reaches the controls untouched: the controller
// only watches it.
Item {
    id: app

    property RootController controller: RootController {
        window: app.Window.window
    }
    readonly property var router: controller.router

    anchors.fill: parent

    Component {
        id: loginPage
        LoginScreen {}
    }
    Component {
        id: tenantsPage
        TenantSelectScreen {}
    }
    Component {
        id: noTenantPage
        NoTenantPage {}
    }
    Component {
        id: notFoundPage
        UnknownLocationPage {
            location: app.router ? (app.router.params.location || app.router.location) : ""
            onBackRequested: app.controller.go("/rooms")
        }
    }
    Component {
        id: shellPlaceholder
        // Until the home shell exists: the caption strip and the welcome pane.
        WindowsCaptionBar {
            DesktopWelcomeScreen {
                anchors.fill: parent
            }
        }
    }

    RoutePageHost {
        id: page
        objectName: "page"
        anchors.fill: parent
        focus: true
        router: app.router
        shellPage: "shell"
        pages: ({
            "shell": {
                source: "qrc:/qt/qml/Tamiro/shell/AdaptiveHomeShell.qml",
                properties: { "router": app.router, "container": app.controller.container },
                fallback: shellPlaceholder
            },
            "login": { component: loginPage },
            "tenants": { component: tenantsPage },
            "noTenant": { component: noTenantPage },
            "notFound": { component: notFoundPage }
        })
    }
}
