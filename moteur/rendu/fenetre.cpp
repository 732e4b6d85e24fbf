/*
 * Opens an SDL window with an OpenGL 3.3 core context, turns SDL events into engine events and
 * shows the tree's rendered image letterboxed in the window. ouvrir must succeed first: while the
 * window is closed, sonder and dessiner return at once. sonder empties SDL's queue through
 * traduire, which converts positions from window points to image pixels with cadrage and keeps the
 * button mask, last pointer position, finger slots and open controllers up to date. dessiner
 * renders at taille_rendu, settles the capture promises queued since the last frame, then presents
 * and swaps. Opening, resizing, forcing a size and drawing all pass the render size to Camera3D,
 * so projections match the image.
 */
#include "moteur/rendu/fenetre.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/png.h"
#include "moteur/scene/camera.h"

namespace moteur {

// The smaller of the two ratios wins, so the whole image fits and the spare space is split into
// two equal bands. A 1280x720 image in a 1920x1200 window gives min(1.5, 1.67) = 1.5 and an origin
// of (0, 60). An empty image or window returns the default scale of 1, which keeps
// fenetre_vers_image from dividing by zero.
Cadrage cadrer(glm::ivec2 image, glm::ivec2 fenetre) {
  Cadrage c;
  if (image.x <= 0 || image.y <= 0 || fenetre.x <= 0 || fenetre.y <= 0) return c;
  c.echelle = std::min(static_cast<float>(fenetre.x) / image.x, static_cast<float>(fenetre.y) / image.y);
  c.origine = (glm::vec2(fenetre) - glm::vec2(image) * c.echelle) * 0.5f;
  return c;
}

namespace {
// Mesure des images/s en temps réel, même quand les horloges du jeu sont virtuelles.
std::uint64_t maintenant_us() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}
SDL_Window* sdl(void* f) { return static_cast<SDL_Window*>(f); }

// Each KMOD constant covers the left and right keys together, hence the test against zero instead
// of an equality.
Modificateurs modificateurs(Uint16 m) {
  Modificateurs r;
  r.maj = (m & KMOD_SHIFT) != 0;
  r.ctrl = (m & KMOD_CTRL) != 0;
  r.alt = (m & KMOD_ALT) != 0;
  r.meta = (m & KMOD_GUI) != 0;
  return r;
}

// Boutons SDL (1 gauche, 2 milieu, 3 droit) vers ceux du moteur (2 droit, 3 milieu).
int bouton_moteur(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return BOUTON_GAUCHE;
    case SDL_BUTTON_MIDDLE: return BOUTON_MILIEU;
    case SDL_BUTTON_RIGHT: return BOUTON_DROIT;
    case SDL_BUTTON_X1: return BOUTON_X1;
    case SDL_BUTTON_X2: return BOUTON_X2;
    // Buttons beyond the five named ones keep their SDL number.
    default: return b;
  }
}
}  // namespace

// The renderer object exists before any GL context; its GL work starts with initialiser in ouvrir.
Fenetre::Fenetre() : _rendu(std::make_unique<RenduGL>()) {}

Fenetre::~Fenetre() { fermer(); }

bool Fenetre::affichage_disponible() {
  // A variable that is set but empty counts as absent. Only the environment is read, so a true
  // result does not promise that ouvrir will succeed.
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  return false;
}

bool Fenetre::mobile() {
  const std::string p = SDL_GetPlatform();
  return p == "Android" || p == "iOS";
}

bool Fenetre::ouvrir(const OptionsFenetre& o) {
  // Opening an open window succeeds without applying the new options.
  if (_fenetre) return true;
  _erreur.clear();
  // Ctrl-C reste au programme (il en fait une demande de fermeture).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    _erreur = std::string("SDL indisponible : ") + SDL_GetError();
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both calls.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 drapeaux = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.redimensionnable) drapeaux |= SDL_WINDOW_RESIZABLE;
  // The minimum is at least 1x1 and the requested size is raised to it axis by axis: 640x480 with
  // a minimum of 800x450 opens at 800x480.
  _taille_min = glm::max(o.taille_min.value_or(glm::ivec2(1)), glm::ivec2(1));
  const glm::ivec2 t = glm::max(o.taille, _taille_min);
  SDL_Window* f = SDL_CreateWindow(o.titre.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, t.x, t.y, drapeaux);
  if (!f) {
    _erreur = std::string("fenêtre impossible : ") + SDL_GetError();
    // SDL counts subsystem initialisations, so each failure path gives back the one taken above.
    // fermer cannot do it here because it returns at once while _fenetre is null.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    return false;
  }
  SDL_GLContext c = SDL_GL_CreateContext(f);
  if (!c) {
    _erreur = std::string("contexte OpenGL 3.3 impossible : ") + SDL_GetError();
    SDL_DestroyWindow(f);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    return false;
  }
  // Once the window and context are stored, fermer can undo everything, which the renderer failure
  // below relies on. It leaves _erreur alone, so the reason survives the closing.
  _fenetre = f;
  // Le gestionnaire de fenêtres refuse aussi de la réduire en dessous (bord tiré à la souris).
  SDL_SetWindowMinimumSize(f, _taille_min.x, _taille_min.y);
  _contexte = c;
  // The swap interval belongs to the current context, which SDL_GL_CreateContext has just made
  // current.
  SDL_GL_SetSwapInterval(o.synchro_verticale ? 1 : 0);
  if (!_rendu->initialiser(o.options_rendu)) {
    _erreur = "le rendu OpenGL n'a pas pu démarrer";
    fermer();
    return false;
  }
  _titre = o.titre;
  // Bounding comes after the renderer has started, since it is skipped while cote_max() is zero.
  // It also comes before the camera is given its size, because taille_rendu returns the forced
  // size first.
  _rendu_force = borner_au_pilote(o.rendu_force);
  SDL_StartTextInput();
  Camera3D::regler_taille_vue(taille_rendu());
  _debut_mesure_us = maintenant_us();
  _images_mesure = 0;
  return true;
}

void Fenetre::fermer() {
  // Makes closing repeatable: the destructor calls it even after an explicit close or a failed
  // opening.
  if (!_fenetre) return;
  if (_souris_capturee) SDL_SetRelativeMouseMode(SDL_FALSE);
  _souris_capturee = false;
  // Le rendu libère ses objets GL pendant que le contexte est courant.
  _rendu = std::make_unique<RenduGL>();
  // Controllers are closed while their subsystem is still running, and the context is deleted
  // before the window it was created for.
  for (void* m : _manettes)
    if (m) SDL_GameControllerClose(static_cast<SDL_GameController*>(m));
  _manettes.clear();
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_contexte));
  SDL_DestroyWindow(sdl(_fenetre));
  _fenetre = _contexte = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

std::string Fenetre::pilote() const {
  // SDL may return null here, and a std::string must not be built from a null pointer.
  const char* p = _fenetre ? SDL_GetCurrentVideoDriver() : nullptr;
  return p ? p : "";
}

void Fenetre::regler_titre(const std::string& titre) {
  _titre = titre;
  if (_fenetre) SDL_SetWindowTitle(sdl(_fenetre), titre.c_str());
}

glm::ivec2 Fenetre::taille_fenetre() const {
  if (!_fenetre) return glm::ivec2(0);
  int l = 0, h = 0;
  SDL_GetWindowSize(sdl(_fenetre), &l, &h);
  return {l, h};
}

void Fenetre::regler_taille_fenetre(glm::ivec2 t) {
  // Applies the same minimum as ouvrir. With the window closed the size is not remembered.
  const glm::ivec2 b = glm::max(t, _taille_min);
  if (_fenetre) SDL_SetWindowSize(sdl(_fenetre), b.x, b.y);
}

// The size is validated first, then reduced to the driver's limit if that limit is known. An empty
// option stays empty and means that the render follows the window.
std::optional<glm::ivec2> Fenetre::borner_au_pilote(std::optional<glm::ivec2> taille) const {
  taille = taille_forcee_valide(taille);
  // Plus grande que ce que le pilote sait dessiner, l'image ne se ferait pas : ramenée, et dit.
  if (taille && _rendu && _rendu->cote_max() > 0)
    taille = borner_taille_rendu(*taille, _rendu->cote_max(), " (la limite du pilote OpenGL)");
  return taille;
}

void Fenetre::regler_rendu_force(std::optional<glm::ivec2> taille) {
  // While closed there is no driver limit to apply, so the size is only validated. A successful
  // ouvrir then replaces it with its own option.
  _rendu_force = _fenetre ? borner_au_pilote(taille) : taille_forcee_valide(taille);
  if (_fenetre) Camera3D::regler_taille_vue(taille_rendu());
}

// A forced size wins even when the window is closed. Otherwise the size is in drawable pixels,
// which can exceed the window's points on a high-density screen, and is at least 1x1 while open.
glm::ivec2 Fenetre::taille_rendu() const {
  if (_rendu_force) return *_rendu_force;
  if (!_fenetre) return glm::ivec2(0);
  int l = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl(_fenetre), &l, &h);
  return glm::max(glm::ivec2(l, h), glm::ivec2(1));
}

// Maps to window points, the unit of SDL mouse events. dessiner computes its own framing against
// drawable pixels, so the two must not be swapped.
Cadrage Fenetre::cadrage() const { return cadrer(taille_rendu(), taille_fenetre()); }

void Fenetre::capturer_souris(bool c) {
  _souris_capturee = c;
  if (_fenetre) SDL_SetRelativeMouseMode(c ? SDL_TRUE : SDL_FALSE);
}

std::optional<int> Fenetre::premiere_manette() const {
  // Returns the instance identifier, the same one that button and axis events carry in manette,
  // not a position in _manettes.
  for (void* m : _manettes)
    if (m) return static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(m))));
  return std::nullopt;
}

Futur<ImagePartagee> Fenetre::capturer_image_suivante() {
  Futur<ImagePartagee> f;
  // The promise waits in the list until the next dessiner settles it, so it stays pending as long
  // as nothing is drawn.
  _captures.push_back(f);
  return f;
}

Futur<bool> Fenetre::capturer_png_suivante(std::string chemin) {
  Futur<bool> f;
  _captures_png.emplace_back(std::move(chemin), f);
  return f;
}

// Gives each touching finger a small index that stays stable until it lifts. With fingers at 0 and
// 1, lifting the first frees slot 0 while the other keeps 1, and the next finger down takes 0.
// Slots are marked free and not erased, since erasing would shift the remaining indices.
int Fenetre::indice_doigt(std::int64_t id, bool retirer) {
  for (std::size_t i = 0; i < _doigts.size(); ++i)
    if (_doigts[i] == id) {
      // The slot is freed but its index is still returned, so the release event names the same
      // finger as the press.
      if (retirer) _doigts[i] = -1;
      return static_cast<int>(i);
    }
  // Nouveau doigt : le plus petit indice libre.
  for (std::size_t i = 0; i < _doigts.size(); ++i)
    if (_doigts[i] == -1) {
      // A release from a finger that was never seen gets an index without occupying the slot.
      _doigts[i] = retirer ? -1 : id;
      return static_cast<int>(i);
    }
  _doigts.push_back(retirer ? -1 : id);
  return static_cast<int>(_doigts.size() - 1);
}

void Fenetre::sonder(std::vector<Evenement>& file) {
  if (!_fenetre) return;
  SDL_Event e;
  bool fermeture = false;
  // L'instant de chaque événement : son âge selon SDL (en ms, sans souci du retour à zéro du compteur),
  // reporté sur l'horloge monotone du moteur. En temps virtuel, un événement réel est de l'image.
  const std::int64_t maintenant = Horloges::monotone_us();
  // Both clocks are read once, side by side, before the loop, so every event of this call is dated
  // from the same reference.
  const Uint32 ticks = SDL_GetTicks();
  while (SDL_PollEvent(&e)) {
    // Une fermeture de fenêtre suivie de SDL_QUIT ne fait qu'une demande.
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      // The flag lives for one call, so a close request in a later call is reported again.
      if (fermeture) continue;
      fermeture = true;
    }
    // One SDL event may add nothing to the queue, so only entries from this index on receive its
    // timestamp.
    const std::size_t avant = file.size();
    traduire(&e, file);
    // Unsigned subtraction survives the counter's wrap: ticks 5 with timestamp 0xFFFFFFFB gives 10
    // ms. A timestamp 1 ms after the reading gives 0xFFFFFFFF, which the next test takes as age
    // zero.
    const Uint32 age_ms = static_cast<Uint32>(ticks - e.common.timestamp);
    // Un horodatage postérieur au relevé (arrivé pendant la boucle) se lit comme maintenant.
    const std::int64_t age_us = Horloges::virtuel() || age_ms > 0x7FFFFFFFu ? 0 : std::int64_t{age_ms} * 1000;
    for (std::size_t i = avant; i < file.size(); ++i) file[i].instant_us = std::max<std::int64_t>(1, maintenant - age_us);
  }
}

// Takes the SDL event as an untyped pointer so that the header needs no SDL type; the argument
// must point to an SDL_Event.
void Fenetre::traduire(const void* brut, std::vector<Evenement>& file) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(brut);
  const Cadrage c = cadrage();
  auto vers_image = [&](float x, float y) { return c.fenetre_vers_image({x, y}); };
  switch (e.type) {
    case SDL_QUIT:
      file.push_back(Evenement::de_fenetre(EvenementFenetre::fermeture_demandee));
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: file.push_back(Evenement::de_fenetre(EvenementFenetre::fermeture_demandee)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: file.push_back(Evenement::de_fenetre(EvenementFenetre::focus_gagne)); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: file.push_back(Evenement::de_fenetre(EvenementFenetre::focus_perdu)); break;
        // SDL sends this for every size change, whether it comes from the user or from the
        // program.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Comme les positions, la taille annoncée est celle de l'image rendue (fixe si le rendu est forcé).
          Camera3D::regler_taille_vue(taille_rendu());
          file.push_back(Evenement::de_fenetre(EvenementFenetre::redimension, taille_rendu()));
          break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      file.push_back(Evenement::de_fenetre(EvenementFenetre::pause_application));
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      file.push_back(Evenement::de_fenetre(EvenementFenetre::reprise_application));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // sym follows the keyboard layout, while scancode names the physical key whatever the
      // layout.
      Evenement ev = Evenement::clavier(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.keysym.scancode,
                                        modificateurs(e.key.keysym.mod));
      ev.echo = e.key.repeat != 0;
      file.push_back(std::move(ev));
      break;
    }
    case SDL_TEXTINPUT:
      file.push_back(Evenement::saisie(e.text.text));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = bouton_moteur(e.button.button);
      const bool enfonce = e.type == SDL_MOUSEBUTTONDOWN;
      // The mask changes before the event is built, so a press already includes its own button and
      // a release no longer does. Buttons outside 1 to 31 still produce an event but leave the
      // mask alone.
      if (b >= 1 && b <= 31) _masque = enfonce ? (_masque | masque_bouton(b)) : (_masque & ~masque_bouton(b));
      _souris = vers_image(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // Only a press with a click count of exactly 2 is a double click; the third press of a quick
      // series is not.
      Evenement ev = Evenement::clic(_souris, b, enfonce, _masque, modificateurs(static_cast<Uint16>(SDL_GetModState())),
                                     enfonce && e.button.clicks == 2);
      // Marks mouse events that SDL synthesises from a touch; the finger case does the reverse for
      // touches made from the mouse.
      ev.emule = e.button.which == SDL_TOUCH_MOUSEID;
      file.push_back(std::move(ev));
      break;
    }
    case SDL_MOUSEMOTION: {
      _souris = vers_image(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // A displacement is scaled but not shifted by the origin: 30 points at scale 1.5 are 20
      // image pixels.
      const glm::vec2 rel = glm::vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)) / c.echelle;
      Evenement ev = Evenement::mouvement(_souris, rel, _masque, modificateurs(static_cast<Uint16>(SDL_GetModState())));
      ev.emule = e.motion.which == SDL_TOUCH_MOUSEID;
      file.push_back(std::move(ev));
      break;
    }
    case SDL_MOUSEWHEEL: {
      glm::vec2 d(e.wheel.preciseX, e.wheel.preciseY);
      // With a flipped wheel SDL reports inverted values, so negating them gives the same
      // direction on every setup.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
      // The wheel event takes the last position stored by a click or a motion.
      Evenement ev = Evenement::roulette(_souris, d, modificateurs(static_cast<Uint16>(SDL_GetModState())));
      ev.emule = e.wheel.which == SDL_TOUCH_MOUSEID;
      file.push_back(std::move(ev));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as fractions of the window, so they are first multiplied by its
      // size: 0.5 across 1920 points is 960.
      const glm::vec2 tf = glm::vec2(taille_fenetre());
      const glm::vec2 p = vers_image(e.tfinger.x * tf.x, e.tfinger.y * tf.y);
      const int i = indice_doigt(e.tfinger.fingerId, e.type == SDL_FINGERUP);
      Evenement ev = e.type == SDL_FINGERMOTION
                         ? Evenement::doigt_glisse(i, p, glm::vec2(e.tfinger.dx * tf.x, e.tfinger.dy * tf.y) / c.echelle)
                         : Evenement::doigt_pose(i, p, e.type == SDL_FINGERDOWN);
      ev.emule = e.tfinger.touchId == SDL_MOUSE_TOUCHID;
      file.push_back(std::move(ev));
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // On arrival, which is a device index, the value that SDL_GameControllerOpen expects; on
      // removal it is an instance identifier, hence the comparison below.
      if (SDL_GameController* m = SDL_GameControllerOpen(e.cdevice.which)) _manettes.push_back(m);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto& m : _manettes) {
        auto* gc = static_cast<SDL_GameController*>(m);
        if (gc && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)) == e.cdevice.which) {
          SDL_GameControllerClose(gc);
          // Nulled here and erased after the loop, so the vector does not change while it is being
          // walked.
          m = nullptr;
        }
      }
      std::erase(_manettes, nullptr);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Evenement ev;
      ev.type = TypeEvenement::bouton_manette;
      ev.manette = e.cbutton.which;
      ev.bouton_manette = e.cbutton.button;
      ev.enfonce = e.type == SDL_CONTROLLERBUTTONDOWN;
      ev.valeur = ev.enfonce ? 1.0f : 0.0f;
      file.push_back(std::move(ev));
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Evenement ev;
      ev.type = TypeEvenement::axe_manette;
      ev.manette = e.caxis.which;
      ev.axe = e.caxis.axis;
      // The raw range is asymmetric: -32768 / 32767 falls just below -1, and the clamp brings it
      // back.
      ev.valeur = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      file.push_back(std::move(ev));
      break;
    }
    default:
      break;
  }
}

bool Fenetre::dessiner(Arbre& arbre) {
  if (!_fenetre) return false;
  const glm::ivec2 t = taille_rendu();
  Camera3D::regler_taille_vue(t);
  int dl = 0, dh = 0;
  SDL_GL_GetDrawableSize(sdl(_fenetre), &dl, &dh);
  // The last argument tells the renderer that a capture will be read from this frame.
  _rendu->dessiner(arbre, t, !_captures.empty() || !_captures_png.empty());

  if (!_captures.empty() || !_captures_png.empty()) {
    auto img = std::make_shared<Image>();
    // Read before presentation, so the capture has the render size and no bands.
    _rendu->lire(*img);
    _derniere_capture = img;
    // The lists are emptied before any promise is settled: a capture requested during that step
    // joins the next frame and cannot disturb these loops.
    auto captures = std::move(_captures);
    auto pngs = std::move(_captures_png);
    _captures.clear();
    _captures_png.clear();
    // All waiting callers share this one image, which derniere_capture also keeps.
    for (auto& f : captures) f.definir(img);
    for (auto& [chemin, f] : pngs) f.definir(ecrire_png(*img, chemin));
  }

  // Image étirée à la fenêtre (pixels du tampon), proportions gardées.
  const Cadrage c = cadrer(t, {dl, dh});
  // For a 1280x720 image in a 1920x1200 buffer, the size is 1920x1080 and the origin (0, 60), so
  // the GL y below is 1200 - 60 - 1080 = 60.
  const glm::ivec2 taille_image = glm::ivec2(glm::round(glm::vec2(t) * c.echelle));
  const glm::ivec2 o = glm::ivec2(glm::round(c.origine));
  // GL compte y depuis le bas : le bandeau du bas est symétrique de celui du haut.
  _rendu->presenter({dl, dh}, {o.x, dh - o.y - taille_image.y, taille_image.x, taille_image.y});
  SDL_GL_SwapWindow(sdl(_fenetre));

  ++_images;
  ++_images_mesure;
  const std::uint64_t maintenant = maintenant_us();
  const std::uint64_t ecoule = maintenant - _debut_mesure_us;
  // The rate divides by the time really elapsed, not by a nominal second: 61 frames in 1,016,000
  // µs give about 60.04. Until the next window completes, _ips keeps its previous value.
  if (ecoule >= 1000000) {
    _ips = static_cast<double>(_images_mesure) * 1e6 / static_cast<double>(ecoule);
    _images_mesure = 0;
    _debut_mesure_us = maintenant;
  }
  return true;
}

}  // namespace moteur
