# ebike_precompile(TARGET [WIDGETS])
# Parsing Qt's headers is most of a source file's compile time here, so the targets with many
# files precompile the headers those files use most. GCC takes a precompiled header only where
# the flags and macros it was made with are the same: a target built as another is reuses that
# one's (REUSE_FROM), any other makes its own.
set(ebike_pch_core
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QJsonArray>
    <QJsonDocument> <QJsonObject> <QRegularExpression> <QString> <QStringList> <QTimer>
    <algorithm> <functional> <map> <memory> <optional> <string> <vector>)
set(ebike_pch_widgets
    <QAction> <QDialog> <QDialogButtonBox> <QEvent> <QLabel> <QLineEdit> <QPainter>
    <QVBoxLayout> <QWidget>)
function(ebike_precompile target)
    cmake_parse_arguments(P "WIDGETS" "" "" ${ARGN})
    set(headers ${ebike_pch_core})
    if(P_WIDGETS)
        list(APPEND headers ${ebike_pch_widgets})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
