// Base arrière : les listes de champs des enregistrements de la sauvegarde. Une seule liste par type
// sert à écrire et à relire : un champ ajouté à la liste est écrit et relu sans rien d'autre, et chaque
// type, rempli champ par champ, se relit tel qu'écrit. De même pour les clés de l'instantané de la base :
// chaque clé écrite compte à la relecture.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "scripts/base/enregistrements.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;
using jeu::enregistrement::Ecriture;
using jeu::enregistrement::Lecture;
using jeu::enregistrement::Meme;
using moteur::Json;

namespace essai_enregistrements {

// Un enregistrement d'essai, et le même avec un champ de plus : une ligne dans la liste suffit.
struct Fiche {
  std::string nom;
  int rang = 0;
  double part = 0.5;
  bool vu = false;
  std::optional<double> tenue;
  std::vector<int> ids;
};

struct FicheAgrandie : Fiche {
  std::string ajout = "defaut";
};

template <class V, Meme<Fiche> R>
void champs(V& v, R& r) {
  v("nom", r.nom, {.max = 8});
  v("rang", r.rang, {.bas = 0, .haut = 10});
  v("part", r.part, {.defaut = 0.5});
  v("vu", r.vu, {.omis_si_vide = true});
  v("tenue", r.tenue);
  v("ids", r.ids, {.max = 3});
}

template <class V, Meme<FicheAgrandie> R>
void champs(V& v, R& r) {
  using Base = std::conditional_t<std::is_const_v<R>, const Fiche, Fiche>;
  champs(v, static_cast<Base&>(r));
  v("ajout", r.ajout, {.texte = "defaut"});
}

}  // namespace essai_enregistrements

namespace {

using essai_enregistrements::Fiche;
using essai_enregistrements::FicheAgrandie;

TEST(ListeDeChamps, UnChampAjouteEstEcritEtRelu) {
  FicheAgrandie f;
  f.nom = "Furet";
  f.rang = 4;
  f.part = 0.25;
  f.vu = true;
  f.tenue = 12.5;
  f.ids = {3, 5};
  f.ajout = "nouveau";
  const Json j = Ecriture::objet(f);
  EXPECT_EQ(moteur::json_compact(j),
            R"({"nom":"Furet","rang":4,"part":0.25,"vu":true,"tenue":12.5,"ids":[3,5],"ajout":"nouveau"})");
  std::size_t coupes = 0;
  const auto relue = enregistrement::lu<FicheAgrandie>(j, coupes);
  EXPECT_EQ(relue.ajout, "nouveau");
  EXPECT_EQ(Ecriture::objet(relue), j);
  EXPECT_EQ(coupes, 0u);
  // Une sauvegarde d'avant le champ : le défaut de la liste ; les champs d'avant, eux, se relisent.
  const auto ancienne = enregistrement::lu<FicheAgrandie>(Ecriture::objet(static_cast<const Fiche&>(f)), coupes);
  EXPECT_EQ(ancienne.ajout, "defaut");
  EXPECT_EQ(ancienne.nom, "Furet");
  EXPECT_EQ(ancienne.ids, (std::vector<int>{3, 5}));
}

TEST(ListeDeChamps, ReglesDeLecture) {
  struct Cas {
    const char* nom;
    const char* json;
    std::string nom_lu;
    int rang;
    double part;
    bool vu;
    std::optional<double> tenue;
    std::vector<int> ids;
    std::size_t coupes;
  };
  const Cas cas[] = {
      {"vide : les défauts", "{}", "", 0, 0.5, false, std::nullopt, {}, 0},
      {"pas un objet", "[1, 2]", "", 0, 0.5, false, std::nullopt, {}, 0},
      {"genres faux", R"({"nom": 3, "rang": "x", "part": "y", "vu": 1, "tenue": "z", "ids": 4})", "", 0, 0.5, false,
       std::nullopt, {}, 0},
      {"bornes", R"({"nom": "abcdefghijk", "rang": 1e15, "ids": [1, "a", 2, 3, 4, 5]})", "abcdefgh", 10, 0.5, false,
       std::nullopt, {1, 2, 3}, 3},
      {"entier négatif, réel pour un entier", R"({"rang": -7.9, "part": 2, "tenue": 0})", "", 0, 2.0, false, 0.0, {}, 0},
      // Un caractère de deux octets n'est pas coupé en deux à la borne.
      {"texte coupé entre deux caractères", R"({"nom": "abcdefgé"})", "abcdefg", 0, 0.5, false, std::nullopt, {}, 1},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    std::size_t coupes = 0;
    const auto f = enregistrement::lu<Fiche>(moteur::json_lire(k.json), coupes);
    EXPECT_EQ(f.nom, k.nom_lu);
    EXPECT_EQ(f.rang, k.rang);
    EXPECT_DOUBLE_EQ(f.part, k.part);
    EXPECT_EQ(f.vu, k.vu);
    EXPECT_EQ(f.tenue, k.tenue);
    EXPECT_EQ(f.ids, k.ids);
    EXPECT_EQ(coupes, k.coupes);
  }
  // Un texte trop long peut être remis à l'appelant (pour une remarque) au lieu d'être compté.
  std::size_t coupes = 0;
  std::vector<std::string> remis;
  enregistrement::lu<Fiche>(moteur::json_lire(R"({"nom": "abcdefghijk"})"), coupes,
                            [&](const std::string& t, std::size_t max) { remis.push_back(t + "/" + std::to_string(max)); });
  EXPECT_EQ(coupes, 0u);
  EXPECT_EQ(remis, std::vector<std::string>{"abcdefghijk/8"});
  // Omis à l'écriture : un faux marqué « omis_si_vide », un facultatif absent.
  EXPECT_EQ(moteur::json_compact(Ecriture::objet(Fiche{})), R"({"nom":"","rang":0,"part":0.5,"ids":[]})");
}

// Remplit chaque champ d'une valeur propre, non par défaut, et note les clés visitées.
struct Remplir {
  int k = 1;
  std::vector<std::string> cles;
  template <class T>
  void operator()(const char* cle, T& v, const enregistrement::Regle& = {}) {
    cles.push_back(cle);
    remplir(v);
  }
  template <class T>
  void remplir(T& v) {
    const int n = k++;
    if constexpr (std::is_same_v<T, int>) v = n;
    else if constexpr (std::is_same_v<T, double>) v = n + 0.25;
    else if constexpr (std::is_same_v<T, bool>) v = true;
    else if constexpr (std::is_same_v<T, std::string>) v = "t" + std::to_string(n);
    else if constexpr (std::is_same_v<T, Point>) v = {n, -n};
    else if constexpr (std::is_same_v<T, Stock>) v = {{"kervo", n + 0.5}, {"minerai", 1.0}};
    else if constexpr (enregistrement::AChamps<T>) {
      Remplir sous;
      sous.k = k * 100;
      champs(sous, v);
    } else if constexpr (requires { v.has_value(); }) {
      v.emplace();
      remplir(*v);
    } else if constexpr (requires { v.begin()->first; }) {
      remplir(v["furet"]);
    } else {
      remplir(v.emplace_back());
    }
  }
};

template <class T>
void se_relit_tel_quel(const char* nom) {
  SCOPED_TRACE(nom);
  T r{};
  Remplir remplir;
  champs(remplir, r);
  const Json j = Ecriture::objet(r);
  // Chaque champ de la liste est écrit, une fois.
  std::set<std::string> ecrites;
  for (auto it = j.begin(); it != j.end(); ++it) ecrites.insert(it.key());
  EXPECT_EQ(ecrites, std::set<std::string>(remplir.cles.begin(), remplir.cles.end()));
  EXPECT_EQ(j.size(), remplir.cles.size());
  // Et relu à l'identique.
  std::size_t coupes = 0;
  const T relu = enregistrement::lu<T>(j, coupes);
  EXPECT_EQ(moteur::json_compact(Ecriture::objet(relu)), moteur::json_compact(j));
  EXPECT_EQ(coupes, 0u);
}

TEST(ListeDeChamps, ChaqueEnregistrementSeRelitTelQuEcrit) {
  se_relit_tel_quel<OrdreChantier>("OrdreChantier");
  se_relit_tel_quel<OrdreAtelier>("OrdreAtelier");
  se_relit_tel_quel<OrdreRecherche>("OrdreRecherche");
  se_relit_tel_quel<OrdreProspection>("OrdreProspection");
  se_relit_tel_quel<Abandon>("Abandon");
  se_relit_tel_quel<FicheUnite>("FicheUnite");
  se_relit_tel_quel<Moissonneuse>("Moissonneuse");
  se_relit_tel_quel<SortUnite>("SortUnite");
  se_relit_tel_quel<InfoEpave>("InfoEpave");
  se_relit_tel_quel<Expedition>("Expedition");
  se_relit_tel_quel<LigneBilan>("LigneBilan");
  se_relit_tel_quel<Bilan>("Bilan");
}

// Une base qui a vécu : chaque clé de l'instantané diffère de celle d'une base neuve (le bilan, d'une
// base sans expédition en cours).
void faire_vivre(Campagne& c, bool en_expedition) {
  c.faction = "shenlan";
  c.temps_base = 1234.5;
  c.ressources["kervo"] = 77.0;
  c.hommes = 55.0;
  c.batiments["mine"] = 3;
  c.chantier.push_back({"fonderie", 1, 5.0, 40.0});
  c.production.push_back({"vehicule", "furet", 0, 5.0, 20.0});
  c.recherche = OrdreRecherche{Campagne::RECHERCHES.begin()->first, 3.0, 30.0};
  c.technologies = {Campagne::RECHERCHES.begin()->first};
  FicheUnite& u = c._nouvelle_unite("furet", 42.0);
  const int id = u.id;
  c.placer(id);
  c.perdus["lourdes"] = {100.0};
  if (en_expedition) {
    c.unite(id)->etat = "engagee";
    c.expedition.active = true;
    c.expedition.ids = {id};
  }
  c.dernier_bilan.resultat = "victoire";
  c.noter("Une ligne de plus au journal");
  c.lingots_test = 321;
  c.arretees = {"raffinerie"};
  c.vitesse = 1.5;
  c.decouverts = {Campagne::SITES.front().id};
  c.prospection = OrdreProspection{5.0, 40.0};
  c.niveau_base_dep = 2;
  c.reputation = 50.0;
  c.confisque["kervo"] = 9.0;
  c.champs[Campagne::CHAMPS.front().id] = 1.0;
  c.recolte_livree["kervo"] = 3.0;
  c.nouvelle_moiss("rocaille");
}

using ClesInstantane = essais_base::BaseEssai;

// Chaque clé que l'instantané écrit est relue : remplacée dans le fichier (par la valeur d'une base neuve, ou
// par celle dite ici quand la lecture la referait pareille), elle change la base chargée. Une clé ajoutée
// à l'écriture est essayée d'elle-même : faire_vivre doit lui donner une valeur à elle.
TEST_F(ClesInstantane, ChaqueCleEcriteChangeLaBaseRelue) {
  const Json neuve = base_neuve()->donnees();
  auto vecue = base_neuve();
  faire_vivre(*vecue, true);
  const Json s = vecue->donnees();
  // L'expédition en cours, close au chargement, refait le bilan : lui se montre sur une base sans expédition.
  auto sans_expedition = base_neuve();
  faire_vivre(*sans_expedition, false);
  const Json s_bilan = sans_expedition->donnees();
  const std::map<std::string, Json> remplacements = {
      {"horodatage", s["horodatage"].get<double>() - 3600.0},  // une heure d'absence à rattraper
      {"version", 2},                                           // l'ancienne économie, migrée
      {"prochain_id", s["prochain_id"].get<int>() + 1000},      // refait au-dessus des ids lus
      {"prochain_moiss", s["prochain_moiss"].get<int>() + 1000},
  };
  // Chargée depuis le fichier, sans l'horodatage de sa réécriture.
  const auto relue = [&](const Json& instantane) {
    ecrire_instantane(instantane);
    Campagne c;
    c.pret = true;
    EXPECT_TRUE(c.charger());
    Json d = c.donnees();
    d.erase("horodatage");
    return d;
  };
  std::set<std::string> cles;
  for (auto it = s.begin(); it != s.end(); ++it) {
    const std::string cle = it.key();
    SCOPED_TRACE(cle);
    cles.insert(cle);
    const Json& source = cle == "dernier_bilan" ? s_bilan : s;
    Json autre = source;
    auto r = remplacements.find(cle);
    autre[cle] = r != remplacements.end() ? r->second : neuve.at(cle);
    ASSERT_NE(autre[cle], source[cle]) << "la base vécue garde la valeur d'une base neuve";
    EXPECT_NE(relue(autre), relue(source)) << "clé écrite, oubliée à la lecture";
  }
  // L'instantané a bien les clés d'une base neuve, ni plus ni moins.
  std::set<std::string> de_la_neuve;
  for (auto it = neuve.begin(); it != neuve.end(); ++it) de_la_neuve.insert(it.key());
  EXPECT_EQ(cles, de_la_neuve);
}

}  // namespace

