#pragma once
// The viewer's drawing layer with OpenGL: one canvas per viewer window, which is its own device
// (the render states) and makes the models. A scene is what the models drew between BeginScene
// and EndScene; the widget keeps the last one and paints it whenever it is shown, so the logic
// draws only when something changed. Graphics objects are made at the first paint after a model
// was loaded, with the widget's context current.

#include "viewer/viewer_3d.h"
#include "viewer/viewer_shape_mesh.h"

#include <QElapsedTimer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QOpenGLShaderProgram;

namespace quenby {

class GlViewerCanvas : public QOpenGLWidget,
                       public ViewerCanvas,
                       public ViewerDevice,
                       protected QOpenGLFunctions {
public:
    explicit GlViewerCanvas(QWidget* parent = nullptr);
    ~GlViewerCanvas() override;

    // ViewerCanvas
    void Startup() override;
    void InitDefaults() override;
    void SetViewParams(float fieldOfView, float nearPlane, float farPlane) override;
    void SetCamera(const ViewerCamera& camera) override;
    ViewerDevice* Device() override { return this; }
    bool BeginScene() override;
    void EndScene() override;
    void Reset() override;
    void Refresh() override;
    void ShowOptions() override;
    void About() override;
    void SaveImage() override;
    uint32_t BackColor() override { return m_background; }
    void SetBackColor(uint32_t colour) override;
    int Time() override { return m_time; }
    void SetTime(int minutes) override;
    bool Orthogonal() override { return m_orthogonal; }
    void SetOrthogonal(bool on) override;
    bool ShowFps() override { return m_showFps; }
    void SetShowFps(bool on) override;
    std::string ScreenshotLocation() override { return m_screenshotLocation; }
    void SetScreenshotLocation(const std::string& location) override
    {
        m_screenshotLocation = location;
    }
    std::shared_ptr<ViewerModel> CreateModel() override;

    // ViewerDevice
    uint32_t RenderState(uint32_t state) override;
    void SetRenderState(uint32_t state, uint32_t value) override;

    // What one model asks of the canvas that made it.
    struct DrawItem {
        std::shared_ptr<const ViewerShapeMesh> Mesh;
        std::shared_ptr<const ViewerTextureSet> Textures; // may be null: drawn untextured
        ViewerMatrix World;
        int Level = 1;
        float Phase = 0;
    };
    // The shape read and made into a mesh, once for every model of this canvas that loads the
    // same path (ignoring case); null, with the reason, when it cannot be read.
    std::shared_ptr<const ViewerShapeMesh> LoadMesh(
        const ViewerShapeSource& shape, std::string& error);
    void Submit(DrawItem item);

    // The frame as last painted, and the file the last screenshot went to (empty: none written).
    QImage Frame();
    const std::string& LastScreenshot() const { return m_lastScreenshot; }
    // Frames painted in the last whole second.
    int FramesPerSecond() const { return m_fps; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    struct GpuLevel {
        unsigned VertexBuffer = 0;
        unsigned IndexBuffer = 0;
    };
    struct GpuMesh {
        std::weak_ptr<const ViewerShapeMesh> Owner;
        std::vector<GpuLevel> Levels;
    };
    struct GpuTextures {
        std::weak_ptr<const ViewerTextureSet> Owner;
        std::vector<unsigned> Names; // 0 where the texture could not be read
    };
    GpuMesh& Upload(const std::shared_ptr<const ViewerShapeMesh>& mesh);
    GpuTextures& Upload(const std::shared_ptr<const ViewerTextureSet>& textures);
    void ReleaseUnused(bool all);
    void DrawItems(bool blended, const ViewerMatrix& viewProjection);
    ViewerMatrix ViewProjection() const;
    void CountFrame();

    uint32_t m_background = 0xF0CAA6;
    std::map<uint32_t, uint32_t> m_states;
    int m_time = 600;
    bool m_orthogonal = false;
    bool m_showFps = false;
    bool m_textured = true;
    std::string m_screenshotLocation;
    std::string m_lastScreenshot;
    float m_fieldOfView = 0.39269909f;
    float m_near = 1.0f;
    float m_far = 100.0f;
    ViewerCamera m_camera;
    bool m_inScene = false;
    std::vector<DrawItem> m_building;
    std::vector<DrawItem> m_frame;
    std::map<std::string, std::weak_ptr<const ViewerShapeMesh>> m_meshes; // by upper-case path
    std::map<const ViewerShapeMesh*, GpuMesh> m_gpuMeshes;
    std::map<const ViewerTextureSet*, GpuTextures> m_gpuTextures;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    bool m_glReady = false;
    QMetaObject::Connection m_contextGoing;
    QElapsedTimer m_fpsClock;
    int m_framesThisSecond = 0;
    int m_fps = 0;
};

} // namespace quenby
