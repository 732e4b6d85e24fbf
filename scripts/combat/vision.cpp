#include "scripts/combat/vision.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "moteur/noyau/temps.h"
#include "moteur//noyau/arbre.h"
#include "moteur/base/horloges.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/speciales.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/champ/terrain_dessin.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

// Demi-largeur de l'anneau d'une marque au sol (m), celle du programme du sol (1,5 × E).
float largeur_marques(const Terrain& t) { return static_cast<float>(1.5 * t.E); }

// Les effets de progression de la bataille, quand elle en a reçu à l'ouverture.
const ConfigBataille* config_avec_effets(const Principal* jeu) {
  return jeu && jeu->config().a_effets() ? &jeu->config() : nullptr;
}

// Copie d'un sous-arbre de modèle pour un fantôme : mêmes transformations, mêmes maillages, tous
// avec le matériau du fantôme et sans ombre.
void copier_modele(const moteur::Noeud3D& source, moteur::Noeud3D& dest, const std::shared_ptr<moteur::Materiau>& mat) {
  for (std::size_t k = 0; k < source.nombre_enfants(); ++k) {
    const auto* enfant = dynamic_cast<const moteur::Noeud3D*>(source.enfant(k));
    if (!enfant) continue;
    moteur::Noeud3D* copie = nullptr;
    if (const auto* im = dynamic_cast<const moteur::InstanceMaillage*>(enfant)) {
      auto* c = dest.creer<moteur::InstanceMaillage>(im->maillage, mat, im->nom());
      c->projette_ombre = false;
      copie = c;
    } else {
      copie = dest.creer<moteur::Noeud3D>(enfant->nom());
    }
    copie->regler_position(enfant->position());
    copie->regler_base(enfant->base());
    copie->regler_echelle(enfant->echelle());
    copie->regler_visible(enfant->visible());
    copier_modele(*enfant, *copie, mat);
  }
}

}  // namespace

Vision::Vision() : ComposantBataille("Vision") {
  // Tourne aussi pendant la pause : le sol suit la sélection à chaque image.
  regler_mode(moteur::ModeTraitement::toujours);
}

void Vision::pret() {
  if (jeu) joueur = jeu->joueur();
  auto m = std::make_shared<moteur::Materiau>();
  m->sans_eclairage = true;
  m->melange = moteur::Melange::alpha;
  m->albedo = {1.0f, 0.35f, 0.3f, 0.28f};
  m->double_face = false;
  _mat_fantome = m;
}

void Vision::tic(double pas) {
  if (!jeu) return;
  _t -= pas;
  if (moteur::echeance(_t, PERIODE)) calculer();
}

void Vision::traiter(double) {
  if (!jeu) return;
  envoyer_sol();
}

// ---------------------------------------------------------------- portées

double Vision::portee_capteurs(const Unite& u) const {
  const TypeUnite& d = *u.donnees;
  double r = d.vision;
  const glm::vec3 p = u.position();
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!u.aerien && !d.fixe && t && t->en_hauteur(p.x, p.z)) r *= Terrain::HAUTEUR_VUE;
  if (u.deguise()) r *= Factions::SPECIALES.vision_deguise;
  if (u.observe && u.observe_actif()) r *= Compagnie::OBSERVER_VISION;
  if (u.camp == joueur) {
    r *= Factions::val("vision", faction_joueur());
    if (!u.aerien && !d.infanterie)
      if (const ConfigBataille* c = config_avec_effets(jeu.get())) r *= c->effet("vue_vehicules");
  } else if (jeu && jeu->capacites() && jeu->capacites()->sous_brouillage_total(u)) {
    r *= Factions::val("brouillage_vision", faction_joueur());
  }
  return r;
}

double Vision::rayon_detection(const Unite& obs, const Unite& cible) const {
  const double r = portee_capteurs(obs);
  if (!obs.capteur_actif) return 0.0;
  return _detection(cible).rayon(r);
}

Vision::DetectionCible Vision::_detection(const Unite& cible) const {
  DetectionCible dc;
  if (cible.deguise()) {  // même après un tir
    dc.jamais = true;
    return dc;
  }
  const TypeUnite& d = *cible.donnees;
  if (d.speciales) dc.facteur(Factions::SPECIALES.furtivite);
  if (d.discret) dc.facteur(cible.immobile_t >= Compagnie::IMMOBILE_DELAI ? Compagnie::DISCRETION_IMMOBILE : Compagnie::DISCRETION);
  const glm::vec3 p = cible.position();
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!cible.aerien && t) {
    if (t->dans_bois(p.x, p.z)) dc.facteur(Terrain::BOIS_REPERAGE);
    else if (t->en_hauteur(p.x, p.z)) dc.facteur(Terrain::HAUTEUR_VISIBLE);
  }
  if (!cible.aerien && cible.camp == joueur) {
    dc.facteur(Factions::val("camouflage", faction_joueur()));
    if (!d.infanterie)
      if (const ConfigBataille* c = config_avec_effets(jeu.get())) dc.facteur(c->effet("reperage_vehicules"));
    if (cible.cachee) dc.plafond(Factions::val("cache_rayon", faction_joueur()));
  }
  // Plafonds de discrétion au sol : retranchement, puis épaulement.
  if (!cible.aerien && jeu) {
    const double f = jeu->fortifs() ? jeu->fortifs()->discretion(cible) : 0.0;
    if (f > 0.0) dc.plafond(f);
    const double g = jeu->genie() ? jeu->genie()->discretion(cible) : 0.0;
    if (g > 0.0) dc.plafond(g);
  }
  if (cible.a_tire_depuis < 2.5) {
    dc.a_plancher = true;
    dc.plancher = 800.0 * (jeu ? jeu->config().carte.ia() : 1.0);
  }
  return dc;
}

bool Vision::fantome_visible(const Unite& u) const {
  const auto* f = dynamic_cast<const moteur::Noeud3D*>(u.fantome.get());
  return f && f->visible();
}

// ---------------------------------------------------------------- calcul

void Vision::calculer() {
  if (!jeu) return;
  // Les drapeaux « caché » des unités du joueur se rafraîchissent avec les capacités de faction.
  if (jeu->capacites()) jeu->capacites()->maj_caches();
  _brouillage();
  const double t = jeu->temps();
  _visibilite(t);
  _montrer(t);
}

void Vision::_brouillage() {
  // Chaque aérien vivant, par la règle de la guerre électronique (fréquences, modes, relais) ; le
  // brouilleur qui le prend est nommé au joueur.
  const GuerreElectronique* ge = jeu->ge().get();
  for (Unite* u : unites_de(jeu->unites())) {
    if (!u || !u->vivant || !u->aerien) continue;
    const Unite* par = ge ? ge->_brouilleur(*u) : nullptr;
    const bool b = par != nullptr;
    if (b != u->brouille) {
      u->brouille = b;
      u->capteur_actif = !b;
      jeu->signaler_brouillage(u, b, par);
    }
  }
  jeu->suivre_brouillages();
}

void Vision::_visibilite(double t) {
  Terrain* terrain = jeu->terrain().get();
  const std::vector<Unite*> toutes = unites_de(jeu->unites());
  // Les observateurs de chaque camp, dans l'ordre de la liste (le premier qui voit arrête la recherche,
  // et seuls ceux qu'on interroge remplissent leur cache de vue), avec leur portée du moment : elle
  // ne dépend que d'eux, et se calcule une fois par passage au lieu d'une fois par cible.
  struct Observateur {
    Unite* u;
    glm::vec3 pos;
    double portee;
  };
  std::array<std::vector<Observateur>, 2> obs;
  for (Unite* o : toutes)
    if (o && o->vivant && o->capteur_actif && (o->camp == 0 || o->camp == 1))
      obs[static_cast<std::size_t>(o->camp)].push_back({o, o->position(), portee_capteurs(*o)});
  for (Unite* cible : toutes) {
    if (!cible) continue;
    // Ce qui ne dépend que de la cible, pris une fois pour tous ses observateurs.
    std::optional<DetectionCible> dc;
    const glm::vec3 pc = cible->position();
    for (int camp = 0; camp < 2; ++camp) {
      if (cible->camp == camp) {
        cible->visible_pour[camp] = true;
        continue;
      }
      bool vu = false;
      if (!dc) dc = _detection(*cible);
      if (!dc->jamais)
        for (const Observateur& o : obs[static_cast<std::size_t>(camp)]) {
          const double r = dc->rayon(o.portee);
          const double dx = o.pos.x - pc.x, dz = o.pos.z - pc.z;
          if (r <= 0.0 || dx * dx + dz * dz > r * r) continue;
          if (!terrain || terrain->voit(*o.u, *cible)) {
            vu = true;
            break;
          }
        }
      if (!vu) vu = cible->vivant && t < cible->revele_jusqu[camp];
      // Le renseignement (habitants d'un secteur, forces spéciales).
      if (!vu && jeu->speciales()) vu = jeu->speciales()->renseigne(camp, *cible);
      const bool avant = cible->visible_pour[camp];
      cible->visible_pour[camp] = vu;
      if (vu) {
        cible->vu_derniere_fois[camp] = t;
        if (camp == joueur && cible->vivant) derniere_pos[cible->id()] = DernierePosition{cible->position(), cible->lacet, t};
      }
      if (camp == joueur && vu != avant) jeu->signaler_vision(cible, vu);
    }
  }
}

void Vision::_montrer(double t) {
  for (Unite* u : unites_de(jeu->unites())) {
    if (!u) continue;
    if (u->camp == joueur) {
      u->regler_visible(true);
      continue;
    }
    // Un ennemi déguisé se montre aussi parmi les habitants que le joueur voit.
    const bool parmi_civils = u->deguise() && u->vivant && jeu->civils() && jeu->civils()->vu_par_joueur(u->position());
    const bool montre = u->visible_pour[joueur] || !actif || parmi_civils;
    u->regler_visible(montre);
    _regle_fantome(*u, montre, t);
  }
}

void Vision::_regle_fantome(Unite& u, bool montre, double t) {
  const auto it = derniere_pos.find(u.id());
  const bool du = !montre && it != derniere_pos.end() && t - it->second.temps < DUREE_FANTOME && actif;
  if (du && !u.fantome) _creer_fantome(u);
  auto* f = dynamic_cast<moteur::Noeud3D*>(u.fantome.get());
  if (!f) return;
  f->regler_visible(du);
  if (!du) return;
  glm::vec3 p = it->second.pos;
  if (u.aerien && jeu->terrain()) p.y = jeu->terrain()->hauteur_sol(p.x, p.z) + 100.0f;
  f->regler_position(p);
  f->regler_rotation({0.0f, static_cast<float>(it->second.lacet), 0.0f});
}

void Vision::_creer_fantome(Unite& u) {
  auto* f = jeu->creer<moteur::Noeud3D>("Fantome");
  if (const RolePresentation* pr = u.presentation(); pr && pr->modele && pr->modele->racine) {
    const moteur::Noeud3D& r = *pr->modele->racine;
    auto* copie = f->creer<moteur::Noeud3D>(r.nom());
    copie->regler_position(r.position());
    copie->regler_base(r.base());
    copie->regler_echelle(r.echelle());
    copier_modele(r, *copie, _mat_fantome);
  }
  u.fantome = f;
}

// ---------------------------------------------------------------- sol

ParametresSol Vision::parametres_sol() const {
  ParametresSol s;
  if (!jeu) return s;
  auto marque = [&s](glm::vec3 p, double r, int style, glm::vec4 c) {
    s.marques.emplace_back(p.x, p.z, static_cast<float>(r), static_cast<float>(style));
    s.marques_couleur.push_back(c);
  };
  // Gisements.
  if (const Logistique* l = jeu->logistique().get())
    for (const Gisement& g : l->gisements) {
      const glm::vec4 c = g.occupant == 2        ? glm::vec4(1.0f, 0.7f, 0.3f, 0.9f)
                          : g.occupant == joueur ? glm::vec4(0.35f, 0.65f, 1.0f, 0.9f)
                          : g.occupant == -1     ? glm::vec4(0.95f, 0.95f, 0.9f, 0.6f)
                                                 : glm::vec4(1.0f, 0.35f, 0.28f, 0.9f);
      marque(g.pos, Logistique::RAYON_RECOLTE, 2, c);
    }
  // Cercles de vision : les plus grands d'abord, sans ceux qu'un cercle retenu contient largement
  // (un cercle au sol n'absorbe jamais un cercle aérien).
  std::vector<glm::vec4> candidats;
  for (const Unite* u : unites_de(jeu->unites()))
    if (u && u->vivant && u->camp == joueur && u->capteur_actif) {
      const glm::vec3 p = u->position();
      candidats.emplace_back(p.x, p.z, static_cast<float>(portee_capteurs(*u)), u->aerien ? 1.0f : 0.0f);
    }
  std::stable_sort(candidats.begin(), candidats.end(), [](const glm::vec4& a, const glm::vec4& b) { return a.z > b.z; });
  for (const glm::vec4& c : candidats) {
    if (static_cast<int>(s.vision.size()) >= NB_CERCLES) break;
    const bool contenu = std::any_of(s.vision.begin(), s.vision.end(), [&c](const glm::vec4& r) {
      const bool peut = r.w > 0.5f || c.w < 0.5f;
      return peut && glm::distance(glm::vec2(r), glm::vec2(c)) + c.z <= 0.86f * r.z;
    });
    if (!contenu) s.vision.push_back(c);
  }
  // Marques des unités.
  std::vector<glm::vec3> zones;  // zones tenues déjà marquées : x, z, rayon
  for (const Unite* u : unites_de(jeu->unites())) {
    if (static_cast<int>(s.marques.size()) >= 38) break;
    if (!u || u->donnees->structure) continue;
    const bool mien = u->camp == joueur;
    // Le choix du joueur, lu par la porte de la sélection de l'interface.
    const bool choisi = jeu->choisie(*u);
    double r = u->donnees->taille * Unite::ECHELLE * 0.78;
    if (u->vivant && (mien || u->visible_pour[joueur] || !actif)) {
      int style = choisi ? 1 : 0;
      glm::vec4 c = choisi ? glm::vec4(0.55f, 0.9f, 1.0f, 1.0f) : mien ? BLEU : ROUGE;
      if (u->aerien) {
        c.a *= 0.6f;
        r *= 1.3;
        if (u->brouille) {
          style = 4;
          c = {1.0f, 0.65f, 0.15f, 1.0f};
        }
      }
      marque(u->position(), r, style, c);
      if (u->donnees->brouillage && s.marques.size() < 38) {
        const bool total = jeu->capacites() && jeu->capacites()->brouillage_t > 0.0;
        const float a = mien ? (total ? 0.95f : 0.38f) : 0.5f;
        marque(u->position(), *u->donnees->brouillage, 3, glm::vec4(glm::vec3(c), a));
      }
    } else if (!mien && fantome_visible(*u)) {
      marque(dynamic_cast<const moteur::Noeud3D*>(u->fantome.get())->position(), r, 4, {1.0f, 0.35f, 0.3f, 0.55f});
    }
    // Les cercles de portée d'une pièce choisie : minimale et maximale.
    if (u->vivant && choisi && mien && Artillerie::est_piece(u) && s.marques.size() < 36) {
      const LignePiece& l = Artillerie::donnees(*u);
      marque(u->position(), l.min, 6, {1.0f, 0.6f, 0.3f, 0.55f});
      marque(u->position(), l.max, 6, {1.0f, 0.8f, 0.4f, 0.55f});
    }
    if (!(u->vivant && choisi && mien) || s.marques.size() >= 38) continue;
    const RoleArtillerie* ra = u->artillerie();
    if (u->ordre() == "tenir") {
      const glm::vec3 z(u->zone_centre.x, u->zone_centre.z, static_cast<float>(u->zone_rayon));
      if (std::find(zones.begin(), zones.end(), z) == zones.end()) {
        zones.push_back(z);
        marque(u->zone_centre, u->zone_rayon, 2, {0.45f, 1.0f, 0.55f, 0.85f});
      }
    } else if (ra && ra->tir_arti) {
      marque(ra->tir_arti->point, 14.0, 5, {1.0f, 0.55f, 0.2f, 1.0f});
    } else if (u->ordre() == "attaquer" && u->cible_ordre && u->cible_ordre->vivant) {
      const Unite& c = *u->cible_ordre;
      glm::vec3 p = c.position();
      if (!c.visible_pour[joueur]) {
        const auto it = derniere_pos.find(c.id());
        if (it != derniere_pos.end()) p = it->second.pos;
      }
      marque(p, 9.0, 5, {1.0f, 0.3f, 0.2f, 1.0f});
    } else if (!u->aerien && !u->route.empty()) {
      marque(u->route.back(), 3.0, 0, {0.8f, 0.95f, 1.0f, 0.55f});
    }
  }
  // Complétés de zéros, comptes gardés.
  s.nb_vision = static_cast<int>(s.vision.size());
  s.nb_marques = static_cast<int>(s.marques.size());
  s.vision.resize(NB_CERCLES, glm::vec4(0.0f));
  s.marques.resize(NB_MARQUES, glm::vec4(0.0f));
  s.marques_couleur.resize(NB_MARQUES, glm::vec4(0.0f));
  return s;
}

bool indexer_marques(const std::vector<glm::vec4>& marques, int nb, float largeur, float demi_carte,
                     moteur::Image& index) {
  const int n = index.largeur();
  if (n <= 0 || index.hauteur() != n || index.canaux() != 4 || demi_carte <= 0.0f) return false;
  thread_local std::vector<std::uint8_t> cases;  // gardé d'un appel à l'autre : pas d'allocation par image
  cases.assign(static_cast<std::size_t>(n) * n * 4, 0);
  const float pas = 2.0f * demi_carte / static_cast<float>(n);
  // La case est un peu élargie : un pixel sur son bord, arrondi dans la voisine, y trouve encore ses marques.
  const float marge = 0.01f * pas;
  nb = std::min<int>(nb, static_cast<int>(std::min<std::size_t>(marques.size(), 254)));
  for (int k = 0; k < nb; ++k) {
    const glm::vec4& m = marques[k];
    const int style = static_cast<int>(m.w + 0.5f);
    const bool plein = style == 2 || style == 5;
    const float dehors = m.z + largeur, dedans = m.z - largeur;
    if (dehors <= 0.0f) continue;
    auto colonne = [&](float x) { return static_cast<int>(std::floor((x + demi_carte) / pas)); };
    const int i0 = std::max(colonne(m.x - dehors), 0), i1 = std::min(colonne(m.x + dehors), n - 1);
    const int j0 = std::max(colonne(m.y - dehors), 0), j1 = std::min(colonne(m.y + dehors), n - 1);
    for (int j = j0; j <= j1; ++j) {
      const float z0 = -demi_carte + j * pas - marge, z1 = z0 + pas + 2.0f * marge;
      const float dz_min = std::max({z0 - m.y, m.y - z1, 0.0f});
      const float dz_max = std::max(std::abs(z0 - m.y), std::abs(z1 - m.y));
      for (int i = i0; i <= i1; ++i) {
        const float x0 = -demi_carte + i * pas - marge, x1 = x0 + pas + 2.0f * marge;
        const float dx_min = std::max({x0 - m.x, m.x - x1, 0.0f});
        const float dx_max = std::max(std::abs(x0 - m.x), std::abs(x1 - m.x));
        // Distances du centre de la marque au plus proche et au plus loin de la case.
        const float d_min2 = dx_min * dx_min + dz_min * dz_min, d_max2 = dx_max * dx_max + dz_max * dz_max;
        if (d_min2 >= dehors * dehors) continue;
        if (!plein && dedans > 0.0f && d_max2 <= dedans * dedans) continue;
        std::uint8_t* c = &cases[(static_cast<std::size_t>(j) * n + i) * 4];
        for (int e = 0; e < 4; ++e)
          if (c[e] == 0) {
            c[e] = static_cast<std::uint8_t>(k + 1);
            break;
          }
      }
    }
  }
  if (cases == index.pixels()) return false;
  index.pixels() = cases;
  index.modifiee();
  return true;
}

void Vision::envoyer_sol() {
  if (!jeu || !jeu->terrain()) return;
  const auto& mats = jeu->terrain()->materiaux;
  if (mats.empty()) return;
  const ParametresSol s = parametres_sol();
  const ChampVue* cv = jeu->champ_vue().get();
  const double horloge = moteur::Horloges::monotone_ms() / 1000.0;
  const double psi = (horloge * 0.2 - std::floor(horloge * 0.2)) * 2.0 * M_PI;
  const glm::vec3 rythme(static_cast<float>(std::cos(psi)), static_cast<float>(std::sin(psi)),
                         static_cast<float>(0.6 + 0.4 * std::sin(horloge * 4.0)));
  // Les cercles aériens à part : avec le champ de vue, les programmes ne parcourent qu'eux (au lieu de
  // tous les cercles, sautés un à un à chaque pixel des arbres, du décor et de l'eau).
  std::vector<glm::vec4> air;
  for (int k = 0; k < s.nb_vision; ++k)
    if (s.vision[k].w > 0.5f) air.push_back(s.vision[k]);
  const int nb_air = static_cast<int>(air.size());
  air.resize(NB_CERCLES, glm::vec4(0.0f));
  if (!_index_marques) {
    _index_marques = std::make_shared<moteur::Image>(N_INDEX_MARQUES, N_INDEX_MARQUES, 4);
    _index_marques->filtre = false;
  }
  // Des marques qui n'ont pas bougé gardent leur index sans le refaire.
  if (s.nb_marques != _nb_indexees || s.marques != _marques_indexees) {
    indexer_marques(s.marques, s.nb_marques, largeur_marques(*jeu->terrain()), static_cast<float>(jeu->terrain()->DEMI),
                    *_index_marques);
    _marques_indexees = s.marques;
    _nb_indexees = s.nb_marques;
  }
  for (const MateriauSurface& m : mats) {
    m->regler("brouillard_actif", actif);
    if (cv) m->regler("relief_actif", cv->relief_pret);
    m->regler("vision", s.vision);
    m->regler("nb_vision", s.nb_vision);
    m->regler("vision_air", air);
    m->regler("nb_vision_air", nb_air);
    m->regler("marques", s.marques);
    m->regler("marques_couleur", s.marques_couleur);
    m->regler("nb_marques", s.nb_marques);
    m->regler("index_marques", _index_marques);
    m->regler("rythme_marques", rythme);
  }
  _par_morceau(s);
}

// Le programme du sol parcourt les cercles à chaque pixel : chaque morceau du sol ne reçoit que ceux qui
// le touchent (la plupart n'en ont aucun), et, une fois le champ de vue complet, seulement les cercles
// aériens (le champ donne ce que voient les observateurs au sol). Les marques, elles, viennent de l'index
// commun à tout le champ ; un morceau que ni cercle ni marque ne touche prend la variante du programme
// qui n'en a pas le code. La bordure n'a ni cercles ni marques.
void Vision::_par_morceau(const ParametresSol& s) {
  Terrain& t = *jeu->terrain();
  const ChampVue* cv = jeu->champ_vue().get();
  const bool relief = cv && cv->relief_pret;
  const float largeur = largeur_marques(t);
  std::vector<glm::vec4> cercles;
  // Un morceau (ou un groupe de morceaux) de centre et rayon donnés, et ses dessins.
  auto regler = [&](const glm::vec3& centre, float rayon, auto&& dessins) {
    const glm::vec2 c(centre.x, centre.z);
    cercles.clear();
    for (int k = 0; k < s.nb_vision; ++k) {
      const glm::vec4& v = s.vision[k];
      if ((!relief || v.w > 0.5f) && glm::distance(glm::vec2(v), c) < rayon + v.z) cercles.push_back(v);
    }
    const int nc = static_cast<int>(cercles.size());
    cercles.resize(NB_CERCLES, glm::vec4(0.0f));
    bool marque = false;
    for (int k = 0; k < s.nb_marques && !marque; ++k) {
      const glm::vec4& m = s.marques[k];
      marque = glm::distance(glm::vec2(m), c) < rayon + m.z + largeur;
    }
    // Le programme du morceau sans ce qui ne le touche pas.
    const char* variante = marque ? (nc > 0 ? "" : "SANS_CERCLES") : (nc > 0 ? "SANS_MARQUES" : "SOL_NU");
    for (moteur::InstanceMaillage* inst : dessins) {
      if (!inst) continue;
      inst->regler_parametre_instance("vision", cercles);
      inst->regler_parametre_instance("nb_vision", nc);
      // Avec le champ de vue, les cercles retenus ici sont déjà les seuls aériens.
      inst->regler_parametre_instance("vision_air", cercles);
      inst->regler_parametre_instance("nb_vision_air", relief ? nc : 0);
      inst->variante_programme = variante;
    }
  };
  if (auto* sol = t.trouver_type<SolMorcele>("Sol")) {
    for (const SolMorcele::Morceau& mo : sol->morceaux) regler(mo.centre, mo.rayon, mo.niveaux);
    for (const SolMorcele::Groupe& g : sol->groupes) regler(g.centre, g.rayon, std::array{g.dessin});
  }
  if (moteur::Noeud* bordure = t.trouver("Bordure"))
    for (const auto& e : bordure->enfants())
      if (auto* inst = dynamic_cast<moteur::InstanceMaillage*>(e.get())) {
        inst->regler_parametre_instance("nb_vision", 0);
        inst->regler_parametre_instance("nb_vision_air", 0);
        inst->regler_parametre_instance("nb_marques", 0);
      }
}

}  // namespace jeu
