#pragma once
// CAnimPreview: a window that plays one sequence of the shown sheet ("播放动画" of
// the sprite menu). Modeless, owned by the main window, resizable, no buttons. It
// plays the sequence's frames (model/animation.h) on a checkerboard at their
// stated durations or 12 frames a second, looping; a timer set for the end of each
// frame drives it. What it shows lives in AnimPlayer (model/animplayer.h); this
// class moves values between messages and that model.
//
// Keys: Space plays or pauses; Left and Right show the previous or next frame
// (pausing); + and - change the speed; Ctrl with the wheel or with + and - zooms;
// Ctrl+S or the right-click menu's "导出动画..." saves the sequence as an animated
// PNG (a save dialog proposing its file name); Escape closes the window. The title
// shows the sequence's name, "k / n" and the speed.
//
// AnimPreviews holds the open previews of the main window: several may be open;
// all close with the main window, when the sheet is cleared or another shown, and
// a new show of the same sheet gives each its sequence's new frames.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/win/afxwin.h"
#include "model/animation.h"
#include "model/animplayer.h"
#include "model/sheetview.h"

class CAnimPreview : public CDialog {
public:
    // The timer of the frames.
    static const UINT_PTR kFrameTimer = 0x4A2;
    // The right-click menu's one command.
    static const UINT kExportCommand = 1;

    explicit CAnimPreview(Animation animation);

    // Creates the window owned by owner and shows it; false when it cannot be made.
    bool Open(CWnd* owner);
    // New frames of the same sequence (the sheet was written again).
    void SetAnimation(Animation animation);
    const Animation& GetAnimation() const { return m_animation; }
    const AnimPlayer& Player() const { return m_player; }

    // For the window tests: called instead of the save dialog with the proposed file
    // name; returns the path to write (empty: cancelled).
    std::function<CString(const CString& proposed)> m_pickFile;
    // For the window tests: called instead of showing the right-click menu; returns
    // the command chosen (0: none).
    std::function<UINT(HMENU menu)> m_trackMenu;

    BOOL OnInitDialog() override;
    void OnOK() override;      // Enter: nothing
    void OnCancel() override;  // the close box: the window closes
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTimer(UINT_PTR nIDEvent);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);

    // Saves the sequence as an animated PNG (Ctrl+S, "导出动画...").
    void Export();

    DECLARE_MESSAGE_MAP()

private:
    static double Now();
    // The shown step or the speed changed (whole: the zoom or the frames did, so
    // every pixel may): title, picture, timer.
    void Changed(bool whole = false);
    void ScheduleNext();
    void SizeToFrame();
    // The picture of frame `frame` at the present zoom and client size: drawn once,
    // then kept while the pictures of all frames fit in kPictureBudget bytes.
    const std::vector<uint32_t>& FramePicture(size_t frame, int clientW, int clientH, PreviewPlace& visible);
    void ForgetPictures();

    Animation m_animation;
    AnimPlayer m_player;
    std::vector<std::vector<uint32_t>> m_pictures;  // by frame; empty: not drawn yet
    std::vector<uint32_t> m_scratch;                // a picture not kept
    PreviewPlace m_visible;                          // where the pictures lie
    SIZE m_picturesFor = {0, 0};                     // the client size they were drawn for
};

class AnimPreviews {
public:
    AnimPreviews() = default;
    ~AnimPreviews();
    AnimPreviews(const AnimPreviews&) = delete;
    AnimPreviews& operator=(const AnimPreviews&) = delete;

    // Opens a preview of sequence `sequence` of view's, its frames cut from the
    // sheet at sheetPath (decoded now). Returns the info line to show when it could
    // not (empty when it opened).
    CString Open(CWnd* owner, const CString& sheetPath, const SheetView& view, int sequence);
    // Closes every preview.
    void CloseAll();
    // The sheet at sheetPath was shown again: previews of another sheet close; the
    // others take their sequence's new frames, or close when it is gone.
    void Refresh(const CString& sheetPath, const SheetView& view);
    // The previews whose windows are open.
    std::vector<CAnimPreview*> Windows() const;

private:
    void Prune();

    CString m_sheetPath;
    std::vector<std::unique_ptr<CAnimPreview>> m_previews;
};
