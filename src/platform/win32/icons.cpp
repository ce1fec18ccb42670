#include "platform/win32/icons.h"

#include <commctrl.h>
#include <commoncontrols.h>
#include <shellapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win32/on_demand.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

constexpr int kPictureSize = 36;
constexpr int kIconSize = 32;
constexpr double kTwipsPerIconPixel = 15;
constexpr std::uint32_t kLightGrey = 0xFFC0C0C0;
// The shell's image lists of 48 and 256 px icons.
constexpr int kExtraLargeList = 2;
constexpr int kJumboList = 4;

int devicePixels(int pixels, double ratio) {
  return std::max(pixels, static_cast<int>(std::lround(pixels * ratio)));
}

// A picture of `size` x `size` pixels on the light-grey ground.
struct Canvas {
  explicit Canvas(int side) : size(side), pixels(static_cast<std::size_t>(side) * side, kLightGrey) {}
  int size;
  std::vector<std::uint32_t> pixels;

  // Lays premultiplied BGRA pixels (as GDI and WIC give them) over the
  // ground, centred.
  void lay(const std::vector<std::uint32_t>& image, int width, int height) {
    const int left = (size - width) / 2;
    const int top = (size - height) / 2;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t source = image[static_cast<std::size_t>(y) * width + x];
        const std::uint32_t alpha = source >> 24;
        std::uint32_t& target = pixels[static_cast<std::size_t>(y + top) * size + x + left];
        std::uint32_t blended = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
          const std::uint32_t over = (source >> shift) & 0xFF;
          const std::uint32_t under = (target >> shift) & 0xFF;
          blended |= std::min<std::uint32_t>(255, over + under * (255 - alpha) / 255) << shift;
        }
        target = blended;
      }
    }
  }

  Picture picture(const std::string& source) && {
    Picture made;
    made.source = source;
    made.width = size;
    made.height = size;
    made.twipsPerPixel = kTwipsPerIconPixel * kPictureSize / size;
    made.pixels = std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels));
    return made;
  }
};

// An icon drawn into premultiplied BGRA pixels of `side` x `side`.
std::vector<std::uint32_t> iconPixels(HICON icon, int side) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side, 0);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side; // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC dc = ::CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dc && bitmap && bits) {
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::DrawIconEx(dc, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), pixels.size(), pixels.begin());
    ::SelectObject(dc, old);
    // An icon without an alpha channel leaves it 0 where it drew: the mask
    // then tells what is drawn, which DrawIconEx already applied.
    const bool anyAlpha = std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24; });
    if (!anyAlpha) {
      const std::uint32_t white = 0x00FFFFFF;
      std::fill(static_cast<std::uint32_t*>(bits), static_cast<std::uint32_t*>(bits) + pixels.size(), white);
      ::SelectObject(dc, bitmap);
      ::DrawIconEx(dc, 0, 0, icon, side, side, 0, nullptr, DI_MASK);
      ::GdiFlush();
      const auto* masked = static_cast<const std::uint32_t*>(bits);
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        // DI_MASK leaves white where the ground shows through.
        if ((masked[i] & 0x00FFFFFF) == 0) pixels[i] |= 0xFF000000;
      }
      ::SelectObject(dc, old);
    }
  }
  if (bitmap) ::DeleteObject(bitmap);
  if (dc) ::DeleteDC(dc);
  return pixels;
}

// The shell's icon of `path` for `side` pixels: its own list of that size
// or larger, else the large icon.
HICON shellIcon(const std::wstring& path, int side) {
  SHFILEINFOW info{};
  if (side > kIconSize &&
      onDemand::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX) != 0) {
    IImageList* list = nullptr;
    const int which = side <= 48 ? kExtraLargeList : kJumboList;
    if (SUCCEEDED(onDemand::SHGetImageList(which, __uuidof(IImageList), reinterpret_cast<void**>(&list))) &&
        list) {
      HICON icon = nullptr;
      list->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon);
      list->Release();
      if (icon) return icon;
    }
  }
  info = {};
  if (onDemand::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON) == 0)
    return nullptr;
  return info.hIcon;
}

template <class T> struct Released {
  T* object = nullptr;
  ~Released() {
    if (object) object->Release();
  }
};

// A picture file read by Windows' imaging codecs: of several frames (an ICO
// file) the smallest that fills `side`, else the largest, scaled into it.
// Premultiplied BGRA.
std::optional<std::vector<std::uint32_t>> readPicture(const std::wstring& path, int side, UINT& width,
                                                      UINT& height) {
  Released<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IWICImagingFactory), reinterpret_cast<void**>(&factory.object))))
    return std::nullopt;
  Released<IWICBitmapDecoder> decoder;
  if (FAILED(factory.object->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                       WICDecodeMetadataCacheOnDemand, &decoder.object)))
    return std::nullopt;
  UINT frames = 0;
  decoder.object->GetFrameCount(&frames);
  Released<IWICBitmapFrameDecode> best;
  UINT bestWidth = 0, bestHeight = 0;
  const auto fills = [side](UINT w, UINT h) { return static_cast<int>(std::max(w, h)) >= side; };
  for (UINT i = 0; i < frames; ++i) {
    Released<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(decoder.object->GetFrame(i, &frame.object)) || FAILED(frame.object->GetSize(&w, &h))) continue;
    const bool better = !best.object ||
                        (fills(w, h) && (!fills(bestWidth, bestHeight) || w * h < bestWidth * bestHeight)) ||
                        (!fills(w, h) && !fills(bestWidth, bestHeight) && w * h > bestWidth * bestHeight);
    if (!better) continue;
    std::swap(best.object, frame.object);
    bestWidth = w;
    bestHeight = h;
  }
  if (!best.object || bestWidth == 0 || bestHeight == 0) return std::nullopt;
  const double scale =
      std::min(static_cast<double>(side) / bestWidth, static_cast<double>(side) / bestHeight);
  width = std::max(1u, static_cast<UINT>(std::lround(bestWidth * scale)));
  height = std::max(1u, static_cast<UINT>(std::lround(bestHeight * scale)));
  Released<IWICFormatConverter> converter;
  Released<IWICBitmapScaler> scaler;
  if (FAILED(factory.object->CreateFormatConverter(&converter.object)) ||
      FAILED(converter.object->Initialize(best.object, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                          nullptr, 0, WICBitmapPaletteTypeCustom)) ||
      FAILED(factory.object->CreateBitmapScaler(&scaler.object)) ||
      FAILED(scaler.object->Initialize(converter.object, width, height, WICBitmapInterpolationModeFant)))
    return std::nullopt;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  if (FAILED(scaler.object->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                       reinterpret_cast<BYTE*>(pixels.data()))))
    return std::nullopt;
  return pixels;
}

// The shell's icon on the ground, drawn when the picture is first shown: a
// bar draws its first page's icons for its first paint, and the others
// only when their pages show.
class ShellIconDrawing final : public PictureDrawing {
public:
  ShellIconDrawing(const std::string& path, int side, int iconSide)
      : path_(widen(path)), side_(side), iconSide_(iconSide) {
    for (wchar_t& c : path_) {
      if (c == L'/') c = L'\\';
    }
  }

  std::shared_ptr<const std::vector<std::uint32_t>> pixels() override {
    if (drawn_) return drawn_;
    Canvas canvas(side_);
    if (const HICON icon = shellIcon(path_, iconSide_)) {
      canvas.lay(iconPixels(icon, iconSide_), iconSide_, iconSide_);
      ::DestroyIcon(icon);
    }
    drawn_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(canvas.pixels));
    return drawn_;
  }

private:
  std::wstring path_;
  int side_;
  int iconSide_;
  std::shared_ptr<const std::vector<std::uint32_t>> drawn_;
};

} // namespace

double Win32Icons::pixelRatio() const {
  if (pixelRatio_ > 0) return pixelRatio_;
  // The system's dpi holds for the session; asking the screen for it costs
  // a trip to the display under Wine, once for each of 200 buttons.
  if (systemRatio_ == 0) {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    systemRatio_ = std::max(1.0, dpi / 96.0);
  }
  return systemRatio_;
}

Picture Win32Icons::iconFor(const std::string& path) {
  const double ratio = pixelRatio();
  const int side = devicePixels(kPictureSize, ratio);
  Picture made;
  made.source = path;
  made.width = side;
  made.height = side;
  made.twipsPerPixel = kTwipsPerIconPixel * kPictureSize / side;
  made.drawing = std::make_shared<ShellIconDrawing>(path, side, devicePixels(kIconSize, ratio));
  return made;
}

Picture Win32Icons::chosenIconFor(const std::string& path) {
  const std::wstring wide = widen(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return iconFor(path);
  const double ratio = pixelRatio();
  UINT width = 0, height = 0;
  // Windows' codecs are COM objects: the thread may have no apartment yet.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const auto read = readPicture(wide, devicePixels(kIconSize, ratio), width, height);
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (!read) return iconFor(path);
  Canvas canvas(devicePixels(kPictureSize, ratio));
  canvas.lay(*read, static_cast<int>(width), static_cast<int>(height));
  return std::move(canvas).picture(path);
}

} // namespace qb
