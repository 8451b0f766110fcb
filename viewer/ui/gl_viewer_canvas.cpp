#include "viewer/ui/gl_viewer_canvas.h"

#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "viewer/viewer_files.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <cstddef>

namespace quenby {

namespace {

    constexpr uint32_t DEVICE_DEFAULT_AMBIENT = 0xFF505050;
    constexpr float LIGHT_STRENGTH = 0.75f;
    constexpr float ALPHA_REFERENCE = 0.5f;
    constexpr double PI = 3.14159265358979323846;

    const char* const VERTEX_SHADER = R"(#version 120
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_uv;
uniform mat4 u_mvp;
uniform mat4 u_model;
varying vec3 v_normal;
varying vec2 v_uv;
void main()
{
    gl_Position = u_mvp * vec4(a_position, 1.0);
    v_normal = (u_model * vec4(a_normal, 0.0)).xyz;
    v_uv = a_uv;
}
)";

    const char* const FRAGMENT_SHADER = R"(#version 120
uniform sampler2D u_texture;
uniform bool u_textured;
uniform bool u_lit;
uniform float u_alphaReference;
uniform vec3 u_ambient;
uniform vec3 u_toLight;
uniform float u_lightStrength;
varying vec3 v_normal;
varying vec2 v_uv;
void main()
{
    vec4 colour = u_textured ? texture2D(u_texture, v_uv) : vec4(0.75, 0.75, 0.75, 1.0);
    if (colour.a < u_alphaReference)
        discard;
    vec3 light = vec3(1.0);
    if (u_lit) {
        float facing = max(dot(normalize(v_normal), u_toLight), 0.0);
        light = min(u_ambient + vec3(facing * u_lightStrength), vec3(1.0));
    }
    gl_FragColor = vec4(colour.rgb * light, colour.a);
}
)";

    struct Vec3 {
        float X, Y, Z;
    };
    Vec3 Sub(const ViewerVector& a, const ViewerVector& b)
    {
        return { a.X - b.X, a.Y - b.Y, a.Z - b.Z };
    }
    Vec3 Normalise(Vec3 v)
    {
        const float length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
        return length > 0 ? Vec3 { v.X / length, v.Y / length, v.Z / length } : Vec3 { 0, 0, 1 };
    }
    Vec3 Cross(Vec3 a, Vec3 b)
    {
        return { a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X };
    }
    float Dot(Vec3 a, const ViewerVector& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

    // The view of a camera in the simulator's left-handed space (X right, Y up, Z ahead), in
    // row-vector order.
    ViewerMatrix LookAt(const ViewerCamera& camera)
    {
        const Vec3 z = Normalise(Sub(camera.Target, camera.Eye));
        const Vec3 up { camera.Up.X, camera.Up.Y, camera.Up.Z };
        Vec3 x = Cross(up, z);
        if (x.X == 0 && x.Y == 0 && x.Z == 0)
            x = { 1, 0, 0 };
        x = Normalise(x);
        const Vec3 y = Cross(z, x);
        ViewerMatrix m = ViewerMatrix::Identity();
        const Vec3 axes[3] = { x, y, z };
        for (int col = 0; col < 3; ++col) {
            m.M[0][col] = axes[col].X;
            m.M[1][col] = axes[col].Y;
            m.M[2][col] = axes[col].Z;
            m.M[3][col] = -Dot(axes[col], camera.Eye);
        }
        return m;
    }

    // Depth from -1 at the near plane to 1 at the far one, as OpenGL clips.
    ViewerMatrix Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane)
    {
        const float yScale = 1.0f / std::tan(fieldOfView / 2);
        ViewerMatrix m;
        m.M[0][0] = yScale / aspect;
        m.M[1][1] = yScale;
        m.M[2][2] = (farPlane + nearPlane) / (farPlane - nearPlane);
        m.M[2][3] = 1;
        m.M[3][2] = -2 * nearPlane * farPlane / (farPlane - nearPlane);
        return m;
    }

    ViewerMatrix Orthographic(float width, float height, float nearPlane, float farPlane)
    {
        ViewerMatrix m = ViewerMatrix::Identity();
        m.M[0][0] = 2 / width;
        m.M[1][1] = 2 / height;
        m.M[2][2] = 2 / (farPlane - nearPlane);
        m.M[3][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
        return m;
    }

    QColor ColourOf(uint32_t bgr)
    {
        return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    }

    // The one model of this drawing layer: a mesh shared by every model of the same shape, and
    // the textures it read or was given.
    class GlViewerModel : public ViewerModel {
    public:
        explicit GlViewerModel(GlViewerCanvas& canvas)
            : m_canvas(canvas)
        {
        }
        void SetDevice(ViewerDevice*) override { }
        void SetTextureFolder(const std::string& folder) override { m_textureFolder = folder; }
        bool LoadShape(const ViewerShapeSource& shape) override
        {
            std::string error;
            m_mesh = m_canvas.LoadMesh(shape, error);
            if (!m_mesh)
                return false;
            if (m_loadAce)
                m_textures = LoadViewerTextures(*m_mesh, shape, m_textureFolder);
            return true;
        }
        void Draw(int level, float phase) override
        {
            if (m_mesh)
                m_canvas.Submit({ m_mesh, m_textures, m_world, level, phase });
        }
        std::optional<float> LodRange(int level) override
        {
            if (!m_mesh || level < 1 || static_cast<size_t>(level) > m_mesh->Levels.size())
                return std::nullopt;
            return m_mesh->Levels[static_cast<size_t>(level - 1)].Range;
        }
        std::optional<int> NumLods() override
        {
            if (!m_mesh)
                return std::nullopt;
            return static_cast<int>(m_mesh->Levels.size());
        }
        void SetWorldMatrix(const ViewerMatrix& matrix) override { m_world = matrix; }
        float Extent(float, float, float) override { return m_mesh ? m_mesh->Radius : 0.0f; }
        void DeviceReset() override { }
        std::optional<bool> LoadAceFiles() override { return m_loadAce; }
        void SetLoadAceFiles(bool load) override { m_loadAce = load; }
        void ShareTextures(ViewerModel& from) override
        {
            if (auto* other = dynamic_cast<GlViewerModel*>(&from))
                m_textures = other->m_textures;
        }

    private:
        GlViewerCanvas& m_canvas;
        std::string m_textureFolder;
        bool m_loadAce = true;
        std::shared_ptr<const ViewerShapeMesh> m_mesh;
        std::shared_ptr<const ViewerTextureSet> m_textures;
        ViewerMatrix m_world = ViewerMatrix::Identity();
    };

} // namespace

GlViewerCanvas::GlViewerCanvas(QWidget* parent)
    : QOpenGLWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_states[RENDER_STATE_AMBIENT] = DEVICE_DEFAULT_AMBIENT;
    m_camera.Eye = { 15, 2.25f, 0 };
    m_camera.Target = { 0, 2.25f, 0 };
}

GlViewerCanvas::~GlViewerCanvas()
{
    // The context goes after this part of the object: its farewell must not reach it.
    QObject::disconnect(m_contextGoing);
    if (m_glReady && context()) {
        makeCurrent();
        ReleaseUnused(true);
        m_program.reset();
        doneCurrent();
    }
}

void GlViewerCanvas::Startup() { }

void GlViewerCanvas::InitDefaults()
{
    m_orthogonal = false;
    m_showFps = false;
}

void GlViewerCanvas::SetViewParams(float fieldOfView, float nearPlane, float farPlane)
{
    m_fieldOfView = fieldOfView;
    m_near = nearPlane;
    m_far = farPlane;
}

void GlViewerCanvas::SetCamera(const ViewerCamera& camera) { m_camera = camera; }

bool GlViewerCanvas::BeginScene()
{
    m_building.clear();
    m_inScene = true;
    return true;
}

void GlViewerCanvas::EndScene()
{
    if (!m_inScene)
        return;
    m_inScene = false;
    m_frame.swap(m_building);
    m_building.clear();
    update();
}

void GlViewerCanvas::Reset() { }

void GlViewerCanvas::Refresh() { repaint(); }

void GlViewerCanvas::ShowOptions()
{
    QDialog dialog(window());
    dialog.setWindowTitle(QStringLiteral("Display options"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* textured = new QCheckBox(QStringLiteral("Draw textures"), &dialog);
    textured->setChecked(m_textured);
    auto* orthogonal = new QCheckBox(QStringLiteral("Orthogonal projection"), &dialog);
    orthogonal->setChecked(m_orthogonal);
    auto* fps = new QCheckBox(QStringLiteral("Show frames per second"), &dialog);
    fps->setChecked(m_showFps);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(textured);
    layout->addWidget(orthogonal);
    layout->addWidget(fps);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_textured = textured->isChecked();
    m_orthogonal = orthogonal->isChecked();
    m_showFps = fps->isChecked();
    update();
}

void GlViewerCanvas::About()
{
    QString renderer = QStringLiteral("not started");
    if (m_glReady && context()) {
        makeCurrent();
        renderer = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        doneCurrent();
    }
    QMessageBox::about(window(), QStringLiteral("About the viewer"),
        QStringLiteral("Quenby's 3D viewer draws the simulator's shapes (.s) and textures (.ace) "
                       "with OpenGL.\nRenderer: ")
            + renderer);
}

QImage GlViewerCanvas::Frame() { return grabFramebuffer(); }

void GlViewerCanvas::SaveImage()
{
    m_lastScreenshot.clear();
    const std::string path = ScreenshotFileName(m_screenshotLocation);
    if (path.empty())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!grabFramebuffer().save(&buffer, "PNG"))
        return;
    if (WriteFileAtomic(path, std::string(bytes.constData(), static_cast<size_t>(bytes.size()))))
        m_lastScreenshot = path;
}

void GlViewerCanvas::SetBackColor(uint32_t colour)
{
    m_background = colour & 0xFFFFFF;
    update();
}

void GlViewerCanvas::SetTime(int minutes)
{
    m_time = minutes;
    update();
}

void GlViewerCanvas::SetOrthogonal(bool on)
{
    m_orthogonal = on;
    update();
}

void GlViewerCanvas::SetShowFps(bool on)
{
    m_showFps = on;
    update();
}

std::shared_ptr<ViewerModel> GlViewerCanvas::CreateModel()
{
    return std::make_shared<GlViewerModel>(*this);
}

uint32_t GlViewerCanvas::RenderState(uint32_t state) { return m_states[state]; }

void GlViewerCanvas::SetRenderState(uint32_t state, uint32_t value)
{
    m_states[state] = value;
    update();
}

std::shared_ptr<const ViewerShapeMesh> GlViewerCanvas::LoadMesh(
    const ViewerShapeSource& shape, std::string& error)
{
    const std::string path = shape.FullPath();
    const std::string key = FoldCase(path);
    if (auto known = m_meshes[key].lock())
        return known;
    ShapeFile file;
    if (!ReadShapeFile(path, file, error))
        return nullptr;
    auto mesh = std::make_shared<const ViewerShapeMesh>(BuildViewerShapeMesh(file));
    m_meshes[key] = mesh;
    return mesh;
}

void GlViewerCanvas::Submit(DrawItem item)
{
    if (m_inScene)
        m_building.push_back(std::move(item));
}

void GlViewerCanvas::initializeGL()
{
    initializeOpenGLFunctions();
    m_program = std::make_unique<QOpenGLShaderProgram>();
    m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, VERTEX_SHADER);
    m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, FRAGMENT_SHADER);
    m_program->bindAttributeLocation("a_position", 0);
    m_program->bindAttributeLocation("a_normal", 1);
    m_program->bindAttributeLocation("a_uv", 2);
    if (!m_program->link())
        m_program.reset();
    m_glReady = true;
    QObject::disconnect(m_contextGoing);
    m_contextGoing = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        ReleaseUnused(true);
        m_program.reset();
        m_glReady = false;
        doneCurrent();
    });
}

GlViewerCanvas::GpuMesh& GlViewerCanvas::Upload(const std::shared_ptr<const ViewerShapeMesh>& mesh)
{
    GpuMesh& gpu = m_gpuMeshes[mesh.get()];
    if (gpu.Owner.lock() == mesh)
        return gpu;
    gpu.Owner = mesh;
    for (const ViewerMeshLevel& level : mesh->Levels) {
        GpuLevel out;
        glGenBuffers(1, &out.VertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, out.VertexBuffer);
        glBufferData(GL_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(level.Vertices.size() * sizeof(ViewerMeshVertex)),
            level.Vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &out.IndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.IndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(level.Indices.size() * sizeof(uint32_t)), level.Indices.data(),
            GL_STATIC_DRAW);
        gpu.Levels.push_back(out);
    }
    return gpu;
}

GlViewerCanvas::GpuTextures& GlViewerCanvas::Upload(
    const std::shared_ptr<const ViewerTextureSet>& textures)
{
    GpuTextures& gpu = m_gpuTextures[textures.get()];
    if (gpu.Owner.lock() == textures)
        return gpu;
    gpu.Owner = textures;
    for (const AceTexture& texture : textures->Textures) {
        unsigned name = 0;
        if (!texture.Levels.empty()) {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (size_t i = 0; i < texture.Levels.size(); ++i) {
                const AceLevel& level = texture.Levels[i];
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA, level.Width,
                    level.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.Rgba.data());
            }
            const bool mipmapped = texture.Levels.size() > 1;
            glTexParameteri(GL_TEXTURE_2D, 0x813D /* GL_TEXTURE_MAX_LEVEL */,
                static_cast<GLint>(texture.Levels.size() - 1));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        gpu.Names.push_back(name);
    }
    return gpu;
}

void GlViewerCanvas::ReleaseUnused(bool all)
{
    for (auto it = m_gpuMeshes.begin(); it != m_gpuMeshes.end();) {
        if (!all && !it->second.Owner.expired()) {
            ++it;
            continue;
        }
        for (GpuLevel& level : it->second.Levels) {
            glDeleteBuffers(1, &level.VertexBuffer);
            glDeleteBuffers(1, &level.IndexBuffer);
        }
        it = m_gpuMeshes.erase(it);
    }
    for (auto it = m_gpuTextures.begin(); it != m_gpuTextures.end();) {
        if (!all && !it->second.Owner.expired()) {
            ++it;
            continue;
        }
        for (unsigned name : it->second.Names)
            if (name)
                glDeleteTextures(1, &name);
        it = m_gpuTextures.erase(it);
    }
    for (auto it = m_meshes.begin(); it != m_meshes.end();)
        it = it->second.expired() ? m_meshes.erase(it) : std::next(it);
}

ViewerMatrix GlViewerCanvas::ViewProjection() const
{
    const float aspect = height() > 0 ? static_cast<float>(width()) / height() : 1.0f;
    ViewerMatrix projection;
    if (m_orthogonal) {
        // As wide as the perspective view is at the target, so the switch keeps the train's size.
        const float dx = m_camera.Eye.X - m_camera.Target.X,
                    dy = m_camera.Eye.Y - m_camera.Target.Y,
                    dz = m_camera.Eye.Z - m_camera.Target.Z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float h = 2 * distance * std::tan(m_fieldOfView / 2);
        projection = Orthographic(h * aspect, h, m_near, m_far);
    } else {
        projection = Perspective(m_fieldOfView, aspect, m_near, m_far);
    }
    return MatrixMultiply(LookAt(m_camera), projection);
}

void GlViewerCanvas::DrawItems(bool blended, const ViewerMatrix& viewProjection)
{
    for (const DrawItem& item : m_frame) {
        const ViewerShapeMesh& mesh = *item.Mesh;
        if (mesh.Levels.empty())
            continue;
        const size_t level
            = std::min(static_cast<size_t>(std::max(item.Level, 1) - 1), mesh.Levels.size() - 1);
        const ViewerMeshLevel& data = mesh.Levels[level];
        if (data.Batches.empty())
            continue;
        GpuMesh& gpu = Upload(item.Mesh);
        GpuTextures* textures = item.Textures ? &Upload(item.Textures) : nullptr;
        const std::vector<ViewerMatrix> pose = PoseViewerMatrices(mesh, level, item.Phase);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.Levels[level].VertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Levels[level].IndexBuffer);
        const auto stride = static_cast<GLsizei>(sizeof(ViewerMeshVertex));
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(offsetof(ViewerMeshVertex, Position)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(offsetof(ViewerMeshVertex, Normal)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(offsetof(ViewerMeshVertex, Uv)));
        for (const ViewerMeshBatch& batch : data.Batches) {
            if (batch.Blend != blended)
                continue;
            const ViewerMatrix& placement
                = static_cast<size_t>(batch.Matrix) < pose.size() ? pose[batch.Matrix] : pose[0];
            const ViewerMatrix model = MatrixMultiply(placement, item.World);
            const ViewerMatrix mvp = MatrixMultiply(model, viewProjection);
            // Row-vector matrices read column by column are the column-vector ones OpenGL uses.
            m_program->setUniformValue("u_mvp", QMatrix4x4(&mvp.M[0][0]).transposed());
            m_program->setUniformValue("u_model", QMatrix4x4(&model.M[0][0]).transposed());
            unsigned texture = 0;
            if (m_textured && textures && batch.Texture >= 0
                && static_cast<size_t>(batch.Texture) < textures->Names.size())
                texture = textures->Names[static_cast<size_t>(batch.Texture)];
            glBindTexture(GL_TEXTURE_2D, texture);
            m_program->setUniformValue("u_textured", texture != 0);
            m_program->setUniformValue("u_lit", batch.Lit);
            m_program->setUniformValue("u_alphaReference",
                batch.AlphaTest ? ALPHA_REFERENCE
                    : blended   ? 0.01f
                                : -1.0f);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.IndexCount), GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(
                    static_cast<uintptr_t>(batch.FirstIndex) * sizeof(uint32_t)));
        }
    }
}

void GlViewerCanvas::paintGL()
{
    const QColor background = ColourOf(m_background);
    glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_program) {
        ReleaseUnused(false);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        m_program->bind();
        m_program->setUniformValue("u_texture", 0);
        const uint32_t ambient = m_states[RENDER_STATE_AMBIENT];
        m_program->setUniformValue("u_ambient",
            QVector3D(((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
                (ambient & 0xFF) / 255.0f));
        // The sun's place follows the time of day: the first side is lit in the morning, and the
        // other side's time (a day less the first) lights that side the same.
        const double dayAngle = m_time / 1440.0 * 2 * PI;
        const float toLightX = static_cast<float>(std::sin(dayAngle));
        const float length = std::sqrt(toLightX * toLightX + 1.0f + 0.09f);
        m_program->setUniformValue(
            "u_toLight", QVector3D(toLightX / length, 1.0f / length, -0.3f / length));
        m_program->setUniformValue("u_lightStrength", LIGHT_STRENGTH);
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glEnableVertexAttribArray(attribute);
        const ViewerMatrix viewProjection = ViewProjection();
        DrawItems(false, viewProjection);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawItems(true, viewProjection);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glDisableVertexAttribArray(attribute);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_program->release();
    }
    CountFrame();
    if (m_showFps) {
        QPainter painter(this);
        painter.setPen(Qt::yellow);
        painter.drawText(QRect(4, 2, 200, 20), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("%1 fps").arg(m_fps));
    }
}

void GlViewerCanvas::CountFrame()
{
    if (!m_fpsClock.isValid())
        m_fpsClock.start();
    ++m_framesThisSecond;
    if (m_fpsClock.elapsed() >= 1000) {
        m_fps = static_cast<int>(m_framesThisSecond * 1000 / m_fpsClock.elapsed());
        m_framesThisSecond = 0;
        m_fpsClock.restart();
    }
}

} // namespace quenby
