// One table ties each save filter to the writer of its format.

#include "SheetImageExport.h"

#include <vtkBMPWriter.h>
#include <vtkImageWriter.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPostScriptWriter.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <vtkTIFFWriter.h>
#include <vtkWindowToImageFilter.h>

namespace {

// One row per format: the filter text shown to the user, the matching enumerator, and a factory
// for a fresh writer.
struct ImageFormatEntry {
    const char* filter;
    ImageFormat format;
    vtkSmartPointer<vtkImageWriter> (*makeWriter)();
};

// Makes a new writer of the concrete type and hands it out through its vtkImageWriter base.
template <typename Writer>
vtkSmartPointer<vtkImageWriter> Make()
{
    return vtkSmartPointer<Writer>::New();
}

// Row order is the order the filters are shown in and the index ImageFormatOfFilter looks up. Each
// of the five enumerators has exactly one row.
const ImageFormatEntry s_formats[] = {
    {"JPEG file (*.jpg)", ImageFormat::Jpeg, Make<vtkJPEGWriter>},
    {"BMP file (*.bmp)", ImageFormat::Bmp, Make<vtkBMPWriter>},
    {"TIFF file (*.tiff)", ImageFormat::Tiff, Make<vtkTIFFWriter>},
    {"PNG file (*.png)", ImageFormat::Png, Make<vtkPNGWriter>},
    {"PostScript file (*.ps)", ImageFormat::PostScript, Make<vtkPostScriptWriter>},
};

// Built once from the table in the same order, so a filter's position here is its row in
// s_formats.
const QStringList s_filters = [] {
    QStringList filters;
    for (const ImageFormatEntry& entry : s_formats)
        filters << QString::fromUtf8(entry.filter);
    return filters;
}();

}  // namespace

const QStringList& SaveImageFilters() { return s_filters; }

ImageFormat ImageFormatOfFilter(const QString& selectedFilter)
{
    // Only an exact match counts. For example, "PNG file (*.png)" is at position 3 and gives Png,
    // while any other text gives -1 and falls back to JPEG.
    const int position = s_filters.indexOf(selectedFilter);
    return position < 0 ? ImageFormat::Jpeg : s_formats[position].format;
}

bool WriteWindowImage(vtkRenderWindow* window, ImageFormat format, const QString& fileName)
{
    vtkNew<vtkWindowToImageFilter> capture;
    capture->SetInput(window);
    // The picture is rendered into the back buffer; the front one may hold a stale frame.
    capture->ReadFrontBufferOff();
    vtkSmartPointer<vtkImageWriter> writer;
    // The writer comes from the row whose format matches; each call makes a new writer.
    for (const ImageFormatEntry& entry : s_formats)
        if (entry.format == format)
            writer = entry.makeWriter();
    writer->SetInputConnection(capture->GetOutputPort());
    const QByteArray name = fileName.toUtf8();
    writer->SetFileName(name.constData());
    writer->Write();
    // Write pulls the picture through the capture filter; an error code of 0 means the file was
    // written.
    return writer->GetErrorCode() == 0;
}
