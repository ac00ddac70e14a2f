// The plot dialog: layout, scene, and the save and print actions.

#include "QELSheet.h"

#include "PlotSceneBuilders.h"
#include "SheetImageExport.h"
#include "SheetPrinting.h"

#include <QVTKOpenGLNativeWidget.h>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <vtkGenericOpenGLRenderWindow.h>

// Builds the whole dialog in one pass. setupUi names, sizes and titles it, then the render widget
// goes above a spacer and a row of three buttons. The scene is drawn from the request before the
// buttons are wired.
QELSheet::QELSheet(const PlotRequest* request, QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    m_request = request;

    m_qelWidget = new QVTKOpenGLNativeWidget(this);
    m_qelWidget->setObjectName(QStringLiteral("m_qelWidget"));
    // The host's default surface format may not suit the render window; this one does.
    m_qelWidget->setFormat(QVTKOpenGLNativeWidget::defaultFormat());

    // Created with the dialog as parent, so this becomes the dialog's own layout. Every later
    // widget and the button row go into it, top to bottom.
    m_vboxLayout = new QVBoxLayout(this);
    m_vboxLayout->addWidget(m_qelWidget);
    m_widgetSpacer = new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_vboxLayout->addItem(m_widgetSpacer);

    m_hboxLayout = new QHBoxLayout();
    m_hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    m_hboxLayout->setSpacing(6);
    m_hboxLayout->setContentsMargins(0, 0, 0, 0);
    // Added to the row before any button and expanding sideways, so it takes the spare width and
    // pushes the buttons to the right end.
    m_buttonSpacer = new QSpacerItem(131, 31, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_hboxLayout->addItem(m_buttonSpacer);
    // Each button is parented to the dialog and appended to the row in call order, giving Print,
    // Save As..., Ok from left to right.
    const auto addButton = [this](const char* name, const QString& text) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(text);
        m_hboxLayout->addWidget(button);
        return button;
    };
    m_printButton = addButton("printButton", QStringLiteral("Print"));
    m_saveButton = addButton("saveButton", QStringLiteral("Save As..."));
    m_okButton = addButton("okButton", QStringLiteral("Ok"));
    m_vboxLayout->addLayout(m_hboxLayout);

    // A null request leaves the render window without a scene; the buttons are still built and
    // connected.
    if (m_request)
        BuildPlotScene(m_qelWidget->renderWindow(), *m_request);
    // The request lives on the caller's stack; nothing may reach it after construction.
    m_request = nullptr;

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_saveButton, &QPushButton::clicked, this, &QELSheet::on_SaveImageButton);
    connect(m_printButton, &QPushButton::clicked, this, &QELSheet::on_PrintButton);
    m_okButton->setToolTip(
        QCoreApplication::translate("QELSheet", "Close this plot window.", "QEL tool tip"));
}

// The body runs before QObject deletes the children, so the render widget and its window still
// exist when the scene's graphics are released here.
QELSheet::~QELSheet()
{
    // Before the render widget and its scene go with the dialog's children.
    ReleaseSceneGraphics(RenderWindow());
}

vtkRenderWindow* QELSheet::RenderWindow() const { return m_qelWidget->renderWindow(); }

bool QELSheet::SaveImage(const QString& fileName, const QString& selectedFilter)
{
    return WriteWindowImage(RenderWindow(), ImageFormatOfFilter(selectedFilter), fileName);
}

bool QELSheet::PrintTo(QPrinter& printer) { return PrintWindowImage(RenderWindow(), printer); }

// Ends the dialog with the Accepted result, as the Ok button's accept does.
void QELSheet::on_buttonBox_accepted() { done(QDialog::Accepted); }

void QELSheet::on_SaveImageButton()
{
    QString selectedFilter;
    // The filters are joined with ";;", Qt's filter separator. The one the user picks comes back
    // in selectedFilter, and that alone decides the format.
    const QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save to image file"), QDir::currentPath(),
        SaveImageFilters().join(QStringLiteral(";;")), &selectedFilter);
    // A cancelled dialog gives an empty name, so nothing is written.
    if (fileName.isEmpty())
        return;
    SaveImage(fileName, selectedFilter);
}

void QELSheet::on_PrintButton()
{
    // The print dialog edits this printer's settings in place. PrintTo then uses them only when
    // the user accepts.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QCoreApplication::translate("PrintSetup", "Print 3D drawing"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer);
}
