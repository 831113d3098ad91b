# The tracker's overview (summary, charts, shareable chart cards) and its tour, relative to src/.
list(APPEND FEATURE_SOURCES
    features/tracker/tracker_period.h features/tracker/tracker_period.cpp
    features/tracker/tracker_chart_series.h features/tracker/tracker_chart_series.cpp
    features/tracker/tracker_chart_format.h features/tracker/tracker_chart_format.cpp
    features/tracker/metric_line_layout.h features/tracker/metric_line_layout.cpp
    features/tracker/metric_line_painter.h features/tracker/metric_line_painter.cpp
    features/tracker/tracker_overview_state.h features/tracker/tracker_overview_state.cpp
    features/tracker/chart_card_share.h features/tracker/chart_card_share.cpp
    features/tracker/tracker_coach_geometry.h features/tracker/tracker_coach_geometry.cpp
    features/tracker/tracker_tour_state.h features/tracker/tracker_tour_state.cpp
)
list(APPEND FEATURE_QML
    features/tracker/TrackerOverview.qml
    features/tracker/SummaryTile.qml
    features/tracker/ShareableChartCard.qml
    features/tracker/ChartLegend.qml
    features/tracker/AutoEndHorizontalScroll.qml
    features/tracker/TrackerGraphPager.qml
    features/tracker/TrackerBarChart.qml
    features/tracker/MetricBars.qml
    features/tracker/MetricLineChart.qml
    features/tracker/TrackerTypeChart.qml
    features/tracker/TrackerCoachCard.qml
    features/tracker/TrackerCoachOverlay.qml
)
list(APPEND FEATURE_ASSETS
    assets/icons/bar_chart.svg assets/icons/pie_chart.svg assets/icons/water_drop.svg assets/icons/schedule.svg
    assets/icons/swipe.svg
)
