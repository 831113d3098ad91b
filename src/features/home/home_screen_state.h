#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/home/home_coach.h"
#include "features/home/home_link_intake.h"

/**
 * The home hub's own state: the selected tab with its title, whether the add button floats, the layout rules the
 * view applies to its window and body, the product site's pages, and the start tasks that run once after the first
 * frame (the link intake's steps, then the review prompt, then the first-run coach). Held in memory only.
 */
class HomeScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(HomeLinkIntake *links READ links WRITE setLinks NOTIFY linksChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE selectTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool showsAddButton READ showsAddButton NOTIFY showsAddButtonChanged)
    Q_PROPERTY(HomeCoach *coach READ coach CONSTANT)

public:
    enum Tab { HomeTab, BabyTrackerTab, RecordingsTab, WorksWithTab };
    Q_ENUM(Tab)
    static constexpr int kTabCount = 4;
    /// Below this shorter window side the whole screen is the watch waiting page.
    static constexpr qreal kWatchWindowSide = 260;
    /// Below this body height the start panel and the list are compact.
    static constexpr qreal kCompactBodyHeight = 460;
    /// Over this body width the start panel and the list stand side by side.
    static constexpr qreal kSideBySideBodyWidth = 820;

    explicit HomeScreenState(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    HomeLinkIntake *links() const { return _links; }
    void setLinks(HomeLinkIntake *links);

    int selectedTab() const { return _selectedTab; }
    void selectTab(int index);
    /// The product's name on the Home tab (a name, never translated), else the tab's label.
    QString title() const;
    bool showsAddButton() const;
    HomeCoach *coach() { return &_coach; }

    /// The text key of each tab's label, in tab order.
    Q_INVOKABLE static QString tabLabelKey(int index);
    /// The outlined icon of each tab, and the filled one it shows while selected (files of qrc:/assets/icons/).
    Q_INVOKABLE static QString tabIcon(int index, bool selected);

    Q_INVOKABLE static bool isWatchWindow(qreal width, qreal height) { return qMin(width, height) < kWatchWindowSide; }
    Q_INVOKABLE static bool isCompactBody(qreal height) { return height < kCompactBodyHeight; }
    Q_INVOKABLE static bool isSideBySideBody(qreal width) { return width > kSideBySideBodyWidth; }

    /// A page of the product site ("/", "/privacy.html", "/terms.html"); invalid unless it is http or https.
    Q_INVOKABLE static QUrl siteUrl(const QString &path);
    /// Opens it in the browser; a page that cannot be opened is not reported.
    Q_INVOKABLE static void openExternalSite(const QString &path);

    /// After the first frame: the links' steps, then the later tasks. Runs once.
    Q_INVOKABLE void runStartTasks();
    /// The review prompt and any follow-up dialog are done: the coach comes next.
    Q_INVOKABLE void reviewPromptAnswered();

Q_SIGNALS:
    void appStateChanged();
    void textsChanged();
    void linksChanged();
    void selectedTabChanged();
    void titleChanged();
    void showsAddButtonChanged();
    /// The review prompt's turn in the start tasks; the view answers with reviewPromptAnswered().
    void reviewPromptDue();
    /// The first-run coach's turn in the start tasks.
    void homeCoachDue();
    /// A link is about to connect: any coach goes away (the Home tab is already selected).
    void homeCoachRemovalRequested();

private:
    void followState();
    void askForReview();

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    QPointer<HomeLinkIntake> _links;
    QMetaObject::Connection _stateSubscription;
    QMetaObject::Connection _languageSubscription;
    HomeCoach _coach;
    int _selectedTab = HomeTab;
    bool _showsAddButton = false;
    bool _startTasksRun = false;
    bool _reviewAsked = false;
    bool _reviewPending = false; ///< the prompt is due and not answered yet
};
